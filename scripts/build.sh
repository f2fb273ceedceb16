#!/usr/bin/env bash
# Configures and builds Orvik (Release, Ninja, ccache) into ./build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$here"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orvik-ccache}"
build="${ORVIK_BUILD_DIR:-$here/build}"
# Unity builds compile several sources of a folder as one unit; file-local
# names must therefore differ between the sources of one folder.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_UNITY_BUILD="${ORVIK_UNITY:-ON}" >/dev/null
cmake --build "$build" -j "${ORVIK_JOBS:-$(nproc)}"
