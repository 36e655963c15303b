#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz) and runs each one for
# SECONDS (10 by default), or for N inputs with --runs=N; all targets or those named, one
# per core side by side.
#   scripts/fuzz.sh [SECONDS | --runs=N] [TARGET...]
#   e.g. scripts/fuzz.sh 3600 wav_track      scripts/fuzz.sh --runs=1000000
# Each target starts from its seed corpus (tests/fuzz/corpus/TARGET) and its past findings
# (tests/fuzz/regressions/TARGET), and keeps what it learns in build-fuzz/corpus/TARGET for
# the next run. A finding (a crash, a sanitizer report or a failed check) is written to
# build-fuzz/findings/TARGET/; once fixed, keep it in tests/fuzz/regressions/TARGET/, where
# every normal test run replays it. Exit status 1 when any target found something.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
limit=(-max_total_time=10)
what="10s"
case "${1:-}" in
  --runs=*) limit=(-runs="${1#--runs=}"); what="a limit of ${1#--runs=} inputs"; shift ;;
  [0-9]*) limit=(-max_total_time="$1"); what="${1}s"; shift ;;
esac
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(wav_track wav_chunks decoded_track engine config playlist twine script)
build="$top/build-fuzz"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DKORA_FUZZ=ON -DKORA_TESTS=OFF -DKORA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# Runs one target and prints its outcome; status 1 on a finding or an interrupted run.
fuzzOne() {
  local target=$1
  mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/logs"
  local log="$build/logs/$target.log" runs
  local seeds=("$top/tests/fuzz/corpus/$target")
  [ -d "$top/tests/fuzz/regressions/$target" ] && seeds+=("$top/tests/fuzz/regressions/$target")
  local start=$SECONDS
  if "$build/bin/fuzz_$target" "${limit[@]}" -print_final_stats=1 \
       -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "${seeds[@]}" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $target: ${runs:-?} inputs in $((SECONDS - start))s ($what), no finding"
  elif grep -q "libFuzzer: run interrupted" "$log"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "fuzz $target: stopped by a signal after ${runs:-?} inputs, no finding"
    return 1
  else
    echo "fuzz $target: FINDING, see $log and $build/findings/$target/"
    return 1
  fi
}

failed=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzzOne "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
