#!/usr/bin/env bash
# Runs inside dbus-run-session: unlocks a fresh keyring, then runs CTest
# under xvfb-run. Tests that need the keyring find it on this session bus.
# Arguments go to ctest.
set -euo pipefail
export HOME="$ORVIK_TEST_HOME"
if command -v gnome-keyring-daemon >/dev/null; then
  eval "$(printf 'orvik-test\n' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  export ORVIK_TEST_KEYRING=1
fi
cd "$ORVIK_BUILD_DIR"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "${ORVIK_JOBS:-$(nproc)}" --timeout 600 "$@"
