#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and AddressSanitizer in their own
# build tree and runs each for a bounded time; a crash fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${ORVIK_FUZZ_SECONDS:-30}"
build="${ORVIK_FUZZ_BUILD_DIR:-$here/build-fuzz}"
export CCACHE_BASEDIR="$here"
cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j "$(nproc)"
targets=$(find "$build" -maxdepth 1 -type f -executable -name 'fuzz_*' | sort)
[ -n "$targets" ] || { echo "No fuzz targets."; exit 0; }
pids=()
for t in $targets; do
  name=$(basename "$t")
  corpus="$build/corpus/$name"; mkdir -p "$corpus"
  seeds="$here/fuzz/seeds/$name"; [ -d "$seeds" ] || seeds=""
  ( cd "$build" && "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -timeout=10 "$corpus" $seeds > "$build/$name.log" 2>&1 ) &
  pids+=("$!:$name")
done
failed=0
for p in "${pids[@]}"; do
  pid=${p%%:*}; name=${p#*:}
  if wait "$pid"; then echo "fuzz $name: no crash in ${seconds} s"
  else echo "fuzz $name: FAILED"; tail -40 "$build/$name.log"; failed=1; fi
done
exit $failed
