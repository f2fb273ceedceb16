#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time; a crash or a sanitizer report
# fails the run. The targets are built in the instrumented build folder
# (scripts/sanitize-build.sh), against the library the sanitizer tests use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${ORVIK_FUZZ_SECONDS:-30}"
build="${ORVIK_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
start=$(date +%s)
bash "$here/scripts/sanitize-build.sh" --target fuzz
echo "Fuzz targets built after $(( $(date +%s) - start )) s"
out="$build/fuzz"
targets=$(find "$out" -maxdepth 1 -type f -executable -name 'fuzz_*' | sort)
[ -n "$targets" ] || { echo "No fuzz targets."; exit 0; }
# The library recovers from undefined behaviour where the tests' options say
# so; here the first report ends the target like a crash.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Leaks are reported for our code; the suppressions name only libraries we do
# not own (the CGNS library drops what it read of a damaged file it refuses).
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
pids=()
for t in $targets; do
  name=$(basename "$t")
  corpus="$out/corpus/$name"; mkdir -p "$corpus"
  seeds="$here/fuzz/seeds/$name"; [ -d "$seeds" ] || seeds=""
  ( cd "$out" && "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -timeout=10 "$corpus" $seeds > "$out/$name.log" 2>&1 ) &
  pids+=("$!:$name")
done
failed=0
for p in "${pids[@]}"; do
  pid=${p%%:*}; name=${p#*:}
  if wait "$pid"; then echo "fuzz $name: no crash in ${seconds} s"
  else echo "fuzz $name: FAILED"; tail -40 "$out/$name.log"; failed=1; fi
done
echo "Fuzzing finished after $(( $(date +%s) - start )) s"
exit $failed
