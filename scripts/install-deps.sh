#!/usr/bin/env bash
# Installs the Debian 12 packages Orvik needs to build, run and test.
# Checks with dpkg first, so a second run installs nothing and is fast.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5charts5-dev libqt5svg5-dev
  libcgns-dev libhdf5-dev cgns-convert
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg
  libssh-dev qt5keychain-dev libzstd-dev
  gnome-keyring dbus-x11 libsecret-tools
  xvfb xauth libgl1-mesa-dri mesa-utils xdotool
  openssh-server openssh-client
  libbenchmark-dev clang libclang-rt-14-dev lld gfortran python3
  python3-matplotlib python3-pil python3-shapely
  python3-vtk9 libvtk9-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build and test packages are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
