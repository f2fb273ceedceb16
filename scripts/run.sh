#!/usr/bin/env bash
# Installs what is missing, builds and starts Orvik on the user's display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build="${ORVIK_BUILD_DIR:-$here/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set). Orvik is a desktop application." >&2
  echo "To run it without a screen, start it under a virtual X server:" >&2
  echo "  xvfb-run -a -s '-screen 0 1920x1080x24' $build/app/orvik" >&2
  exit 1
fi
if [ "$#" -eq 0 ]; then
  echo "Orvik is starting. To look at the bundled sample, choose File > Analyze... > PLOT3D" >&2
  echo "and pick the grid $here/examples/sample.xyz with the Q file $here/examples/sample.q." >&2
fi
exec "$build/app/orvik" "$@"
