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
jobs="${ORVIK_JOBS:-$(nproc)}"
screen=(-s "-screen 0 1280x1024x24")
if [ $# -gt 0 ]; then
  # A choice of tests runs as one ctest on one X server, the tests that need
  # it to themselves one at a time (RUN_SERIAL).
  exec xvfb-run -a "${screen[@]}" \
    ctest --output-on-failure -j "$jobs" --timeout 600 "$@"
fi
# The whole suite: the tests labelled "serial" (the program's own windows,
# and the tests whose pointer moves through the X server) run one at a time
# on an X server of their own, beside the others on theirs: no other test's
# window covers theirs or takes a click meant for them, and they no longer
# keep the other cores idle at the end of the run. Their server's number is
# looked for from 200 on, so that the two servers' searches do not race for
# one number. (Both write the build folder's Testing/Temporary logs: the
# failures of both are in the output below, not in LastTestsFailed.log.)
serial_log="$(mktemp /tmp/orvik-serial-tests.XXXXXX)"
serial_pid=""
# An interrupted or failed run stops the serial half too (in a session of
# its own, so that it goes with its server and tests).
finish() {
  [ -z "$serial_pid" ] || kill -- "-$serial_pid" 2>/dev/null || true
  rm -f "$serial_log"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
setsid xvfb-run -a -n 200 "${screen[@]}" \
  ctest --output-on-failure -j 1 --timeout 600 -L serial --no-tests=ignore > "$serial_log" 2>&1 &
serial_pid=$!
rest=0
xvfb-run -a "${screen[@]}" \
  ctest --output-on-failure -j "$jobs" --timeout 600 -LE serial || rest=$?
serial=0
wait "$serial_pid" || serial=$?
serial_pid=""
echo "== The tests run one at a time on their own X server =="
cat "$serial_log"
[ $rest != 0 ] && exit $rest
exit $serial
