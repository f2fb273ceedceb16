#!/usr/bin/env bash
# Builds the library and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, like the fuzz targets; ccache and unity
# builds like the normal build) into their own build folder, and runs tests
# there the way CI does. Any report fails the test that caused it.
# Without arguments it runs the sanitizer subset: the data layer (core, grid,
# solution, remote, with their readers), the selectables, the docks and the
# main window; the whole suite under the sanitizers takes too long for CI.
# Arguments go to ctest instead, e.g.:
#
#   bash scripts/sanitize.sh                 the sanitizer subset
#   bash scripts/sanitize.sh -R core/item    one test
#   bash scripts/sanitize.sh -R .            the whole suite
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$(date +%s)
build="${ORVIK_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
export CCACHE_BASEDIR="$here"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orvik-ccache}"
# -O1 keeps the reports' stacks faithful and compiles faster than the
# release flags; line tables name the source lines in the reports. Without a
# timestamp in the precompiled header ccache can cache the tests' compiles.
flags="-O1 -gline-tables-only -DNDEBUG -Xclang -fno-pch-timestamp"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" \
  -DORVIK_SANITIZE=ON -DORVIK_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD="${ORVIK_UNITY:-ON}" >/dev/null
cmake --build "$build" -j "${ORVIK_JOBS:-$(nproc)}"
echo "Sanitizer build finished after $(( $(date +%s) - start )) s"

supp="$here/tests/sanitizers"
# A finding ends the test at once. Leaks are reported for our code; the
# suppressions name only libraries we do not own.
# Use after return is not looked for: its fake stacks made the GL tests
# several times slower.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# mainwindow/views is left out: it makes the GL driver compile many shaders,
# and through the sanitizers' allocator that alone takes longer than a test
# may run.
# The Kovra item docks join it: they follow items and zones deleted under them.
[ $# -gt 0 ] || set -- -R '^((core|grid|solution|remote|docks|mainwindow|render/selectable)/|modules/kovra/(forcingdatadock|possibleforceoverlapdock)$)' -E '^mainwindow/views$'
bash "$here/scripts/run-suite.sh" "$build" "$@"
echo "Sanitizer suite finished after $(( $(date +%s) - start )) s"
