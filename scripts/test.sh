#!/usr/bin/env bash
# Installs what is missing, builds Orvik with its tests and runs the whole
# suite under a virtual X server, inside a private D-Bus session with an
# unlocked credential store. Then runs each fuzz target for a bounded time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$(date +%s)
bash "$here/scripts/install-deps.sh"
# The data layer includes nothing above it; checked before anything is built.
bash "$here/scripts/check-layers.sh" --self-test
bash "$here/scripts/check-layers.sh"
bash "$here/scripts/build.sh"
echo "Build finished after $(( $(date +%s) - start )) s"

scratch="$(mktemp -d /tmp/orvik-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p -m 0700 "$scratch/runtime" "$scratch/config" "$scratch/home"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config"
export ORVIK_TEST_HOME="$scratch/home"
export ORVIK_BUILD_DIR="${ORVIK_BUILD_DIR:-$here/build}"
dbus-run-session -- bash "$here/scripts/test-session.sh"
echo "Tests finished after $(( $(date +%s) - start )) s"

bash "$here/scripts/fuzz.sh"
echo "All finished after $(( $(date +%s) - start )) s"
