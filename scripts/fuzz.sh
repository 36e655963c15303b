#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz) and runs each one for
# SECONDS (10 by default), all of them or those named.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 3600 wav_track
# Each target starts from its seed corpus (tests/fuzz/corpus/TARGET) and its past findings
# (tests/fuzz/regressions/TARGET), and keeps what it learns in build-fuzz/corpus/TARGET for
# the next run. A finding (a crash, a sanitizer report or a failed check) is written to
# build-fuzz/findings/TARGET/; once fixed, keep it in tests/fuzz/regressions/TARGET/, where
# every normal test run replays it. Exit status 1 when any target found something.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(wav_track engine config playlist twine script)
build="$top/build-fuzz"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DKORA_FUZZ=ON -DKORA_TESTS=OFF -DKORA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

failed=0
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/logs"
  log="$build/logs/$target.log"
  seeds=("$top/tests/fuzz/corpus/$target")
  [ -d "$top/tests/fuzz/regressions/$target" ] && seeds+=("$top/tests/fuzz/regressions/$target")
  if "$build/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "${seeds[@]}" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $target: ${runs:-?} inputs in ${seconds}s, no finding"
  elif grep -q "libFuzzer: run interrupted" "$log"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $target: stopped by a signal after ${runs:-?} inputs, no finding"
    failed=1
  else
    echo "fuzz $target: FINDING, see $log and $build/findings/$target/"
    failed=1
  fi
done
exit "$failed"
