#!/usr/bin/env bash
# Configures and builds the instrumented build folder (build-sanitize/): the
# library and the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang; ccache and unity builds like the normal build), the library also
# with the coverage libFuzzer steers by, and the fuzz targets linked against
# it. scripts/sanitize.sh runs its tests, scripts/fuzz.sh its fuzz targets.
# ORVIK_TEST_FILTER and ORVIK_TEST_EXCLUDE, when set, choose the tests it
# compiles (tests/CMakeLists.txt); otherwise the folder keeps its choice.
# Arguments go to the build (e.g. --target fuzz).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVIK_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
export CCACHE_BASEDIR="$here"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orvik-ccache}"
# -O0: the reports' stacks are whole (nothing inlined), and the
# instrumented code compiles about 2.5 times faster than with -O1, which the
# sanitizers' checks make slower to compile than the release build; the
# tests run somewhat slower. Line tables name the source lines in the reports.
flags="-O0 -gline-tables-only -DNDEBUG"
choice=()
[ -z "${ORVIK_TEST_FILTER+x}" ] || choice+=("-DORVIK_TEST_FILTER=$ORVIK_TEST_FILTER")
[ -z "${ORVIK_TEST_EXCLUDE+x}" ] || choice+=("-DORVIK_TEST_EXCLUDE=$ORVIK_TEST_EXCLUDE")
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" \
  -DORVIK_SANITIZE=ON -DORVIK_FUZZ=ON -DORVIK_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD="${ORVIK_UNITY:-ON}" \
  "${choice[@]}" >/dev/null
cmake --build "$build" -j "${ORVIK_JOBS:-$(nproc)}" "$@"
