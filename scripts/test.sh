#!/usr/bin/env bash
# Installs what is missing, builds Orvik with its tests and runs the whole
# suite under a virtual X server, inside a private D-Bus session with an
# unlocked credential store; then builds the tests again with the sanitizers
# and runs their subset (scripts/sanitize.sh; ORVIK_SANITIZE_SUITE=0 skips
# it). Then runs each fuzz target for a bounded time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$(date +%s)
bash "$here/scripts/install-deps.sh"
# The data layer includes nothing above it; checked before anything is built.
bash "$here/scripts/check-layers.sh" --self-test
bash "$here/scripts/check-layers.sh"
bash "$here/scripts/build.sh"
echo "Build finished after $(( $(date +%s) - start )) s"

bash "$here/scripts/run-suite.sh" "${ORVIK_BUILD_DIR:-$here/build}"
echo "Tests finished after $(( $(date +%s) - start )) s"

# The sanitizer subset, built with AddressSanitizer and
# UndefinedBehaviorSanitizer; ORVIK_SANITIZE_SUITE=0 leaves it out.
if [ "${ORVIK_SANITIZE_SUITE:-1}" != 0 ]; then
  bash "$here/scripts/sanitize.sh"
  echo "Sanitizer suite finished after $(( $(date +%s) - start )) s"
fi

bash "$here/scripts/fuzz.sh"
echo "All finished after $(( $(date +%s) - start )) s"
