#!/usr/bin/env bash
# Installs what is missing, builds Orvik with its tests and runs the whole
# suite under a virtual X server, inside a private D-Bus session with an
# unlocked credential store; then builds the library and the sanitizer subset
# of the tests again with the sanitizers and runs them (scripts/sanitize.sh;
# ORVIK_SANITIZE_SUITE=0 skips it). Last it runs each fuzz target, built in
# that same instrumented folder, for a bounded time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$(date +%s)
stage=$start
# Each stage's time and the time so far.
lap() {
  local now; now=$(date +%s)
  echo "$1 finished after $(( now - stage )) s ($(( now - start )) s in all)"
  stage=$now
}
bash "$here/scripts/install-deps.sh"
lap "Packages"
# The data layer includes nothing above it; checked before anything is built.
bash "$here/scripts/check-layers.sh" --self-test
bash "$here/scripts/check-layers.sh"
bash "$here/scripts/build.sh"
lap "Build"

# The sanitizer subset, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; ORVIK_SANITIZE_SUITE=0 leaves it out. Its build
# runs beside the suite at the lowest priority: the suite's tests leave part
# of the cores idle while they wait on their windows and timers, and the
# build takes that part, next to nothing of the tests' share. Its output is
# shown once the suite has run.
sanitize=1
[ "${ORVIK_SANITIZE_SUITE:-1}" != 0 ] || sanitize=0
sanlog=""
sanpid=""
if [ $sanitize = 1 ]; then
  sanlog="$(mktemp /tmp/orvik-sanitize-build.XXXXXX)"
  # In a group of its own, so that it can be stopped with its compilers.
  ORVIK_SANITIZE_BUILD_ONLY=1 setsid nice -n 19 bash "$here/scripts/sanitize.sh" > "$sanlog" 2>&1 &
  sanpid=$!
fi
# A failed suite stops the command: the build beside it goes too.
trap '[ -z "$sanpid" ] || kill -- "-$sanpid" 2>/dev/null || true; [ -z "$sanlog" ] || rm -f "$sanlog"' EXIT

bash "$here/scripts/run-suite.sh" "${ORVIK_BUILD_DIR:-$here/build}"
lap "Tests"

# A failure there still lets the fuzz targets run; the command fails at the end.
failed=0
if [ $sanitize = 1 ]; then
  # A failed build beside the suite is built again below, where it fails.
  wait "$sanpid" || true
  sanpid=""
  cat "$sanlog"
  lap "Sanitizer build (what was left of it after the suite)"
  bash "$here/scripts/sanitize.sh" || failed=1
  lap "Sanitizer build and subset"
fi

bash "$here/scripts/fuzz.sh" || failed=1
lap "Fuzzing"
exit $failed
