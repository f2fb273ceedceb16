#!/usr/bin/env bash
# Builds the library and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/sanitize-build.sh, build-sanitize/) and
# runs tests there the way CI does. Any report fails the test that caused it.
# Without arguments it compiles and runs only the sanitizer subset: the data
# layer (core, grid, solution, remote, with their readers), the selectables,
# the docks, the main window and some module tests; the whole suite under the
# sanitizers takes too long for CI. Arguments go to ctest instead, over the
# whole suite compiled, e.g.:
#
#   bash scripts/sanitize.sh                 the sanitizer subset
#   bash scripts/sanitize.sh -R core/item    one test
#   bash scripts/sanitize.sh -R .            the whole suite
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$(date +%s)
build="${ORVIK_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
# mainwindow/views is left out: it makes the GL driver compile many shaders,
# and through the sanitizers' allocator that alone takes longer than a test
# may run.
# Of the module tests it leaves out only the command sweeps and the batch run
# (minutes each under the sanitizers); with them CI would go beyond its budget
# on two cores. `bash scripts/sanitize.sh -R .` runs them all.
if [ $# -eq 0 ]; then
  export ORVIK_TEST_FILTER='^(core|grid|solution|remote|docks|mainwindow|render/selectable|modules)/'
  export ORVIK_TEST_EXCLUDE='^(mainwindow/views|modules/[a-z0-9]+/([a-z0-9]+/)?[a-z0-9]*sweep|modules/kovra/module/kovramodulebatch)$'
else
  export ORVIK_TEST_FILTER='' ORVIK_TEST_EXCLUDE=''
fi
bash "$here/scripts/sanitize-build.sh"
echo "Sanitizer build finished after $(( $(date +%s) - start )) s"
# ORVIK_SANITIZE_BUILD_ONLY=1: the build alone (the test command builds it
# beside the suite).
[ "${ORVIK_SANITIZE_BUILD_ONLY:-0}" != 1 ] || exit 0

supp="$here/tests/sanitizers"
# A finding ends the test at once. Leaks are reported for our code; the
# suppressions name only libraries we do not own.
# Use after return is not looked for: its fake stacks made the GL tests
# several times slower.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
bash "$here/scripts/run-suite.sh" "$build" "$@"
echo "Sanitizer suite finished after $(( $(date +%s) - start )) s"
