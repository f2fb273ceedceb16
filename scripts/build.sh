#!/usr/bin/env bash
# Configures and builds Orvik (Release, clang, Ninja, ccache) into ./build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$here"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orvik-ccache}"
build="${ORVIK_BUILD_DIR:-$here/build}"
# clang compiles this code about a third faster than g++ at the same -O3, and
# it is the compiler of the instrumented build (scripts/sanitize-build.sh).
# A build folder configured with another compiler starts afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Unity builds compile several sources of a folder as one unit; file-local
# names must therefore differ between the sources of one folder.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_UNITY_BUILD="${ORVIK_UNITY:-ON}" >/dev/null
cmake --build "$build" -j "${ORVIK_JOBS:-$(nproc)}"
