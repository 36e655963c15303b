#!/bin/sh
# Times twine joining two inputs against cat copying the same bytes, best of three runs.
# twine syncs its result before renaming it into place, so cat is timed both plain and
# followed by a sync of its output, the fair comparison for a file that must be safe.
# Usage: twine_bench.sh TWINE DIR MB
set -eu
twine=$1
dir=$2
mb=$3
mkdir -p "$dir"
a=$dir/a.wav b=$dir/b.wav
make_input() {
  # A 44-byte 16-bit stereo header, then random samples (what the header's sizes say
  # does not matter to the copy).
  printf 'RIFF\044\000\000\000WAVEfmt \020\000\000\000\001\000\002\000\104\254\000\000\020\261\002\000\004\000\020\000data\000\000\000\000' >"$1"
  head -c "$((mb * 1024 * 1024))" /dev/urandom >>"$1"
}
[ -f "$a" ] && [ "$(stat -c %s "$a")" -eq $((mb * 1024 * 1024 + 44)) ] || make_input "$a"
[ -f "$b" ] && [ "$(stat -c %s "$b")" -eq $((mb * 1024 * 1024 + 44)) ] || make_input "$b"
cat "$a" "$b" >/dev/null  # both inputs in the page cache for every contender

now() { date +%s.%N; }
best() {  # best of three wall times of the command given
  bestTime=
  for run in 1 2 3; do
    rm -f "$dir/out.wav"
    sync
    start=$(now)
    "$@"
    end=$(now)
    bestTime=$(echo "$start $end ${bestTime:-}" | awk '{t = $2 - $1; if ($3 != "" && $3 < t) t = $3; printf "%.3f", t}')
  done
  echo "$bestTime"
}
runTwine() { "$twine" "$a" "$b" "$dir/out.wav" >/dev/null; }
runCat() { cat "$a" "$b" >"$dir/out.wav"; }
runCatSync() { cat "$a" "$b" >"$dir/out.wav" && sync "$dir/out.wav"; }

twineTime=$(best runTwine)
catTime=$(best runCat)
catSyncTime=$(best runCatSync)
rm -f "$dir/out.wav"
awk -v mb="$mb" -v t="$twineTime" -v c="$catTime" -v s="$catSyncTime" 'BEGIN {
  printf "inputs: 2 x %d MB\n", mb
  printf "twine          %7.3f s  %7.1f MB/s\n", t, 2 * mb / t
  printf "cat            %7.3f s  %7.1f MB/s\n", c, 2 * mb / c
  printf "cat + sync     %7.3f s  %7.1f MB/s\n", s, 2 * mb / s
  printf "twine / cat          %.2f\n", t / c
  printf "twine / (cat + sync) %.2f\n", t / s
}'
