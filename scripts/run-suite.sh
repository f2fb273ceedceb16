#!/usr/bin/env bash
# Runs the CTest suite of one build folder the way CI does: under a virtual X
# server, inside a private D-Bus session with an unlocked credential store and
# a scratch home. Arguments after the build folder go to ctest (-R, -L, ...).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: run-suite.sh BUILD_DIR [CTEST_ARGS...]" >&2; exit 2; }
build="$(cd "$1" && pwd)"
shift
scratch="$(mktemp -d /tmp/orvik-test.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p -m 0700 "$scratch/runtime" "$scratch/config" "$scratch/home"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config"
export ORVIK_TEST_HOME="$scratch/home"
export ORVIK_BUILD_DIR="$build"
dbus-run-session -- bash "$here/scripts/test-session.sh" "$@"
