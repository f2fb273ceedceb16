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
# The tests labelled "serial" (the program's own windows, and the tests whose
# pointer moves through the X server) run one at a time on an X server of
# their own, beside the others on theirs: no other test's window covers
# theirs or takes a click meant for them, and they no longer keep the other
# cores idle at the end of the run. Their server's number is looked for from
# 200 on, so that the two servers' searches do not race for one number.
serial_log="$(mktemp /tmp/orvik-serial-tests.XXXXXX)"
trap 'rm -f "$serial_log"' EXIT
xvfb-run -a -n 200 -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j 1 --timeout 600 -L serial --no-tests=ignore "$@" > "$serial_log" 2>&1 &
serial_pid=$!
rest=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "${ORVIK_JOBS:-$(nproc)}" --timeout 600 -LE serial --no-tests=ignore "$@" || rest=$?
serial=0
wait "$serial_pid" || serial=$?
echo "== The tests run one at a time on their own X server =="
cat "$serial_log"
[ $rest = 0 ] && [ $serial = 0 ]
