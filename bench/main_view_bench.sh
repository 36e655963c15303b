#!/bin/sh
# F4 (peak search) over a 10-minute 44100 Hz stereo track, timed as a user meets it: the
# whole program with and without the search, the search's time being the difference.
# Usage: main_view_bench.sh BIN_DIR [window]   (window: under xvfb-run, frames presented)
set -eu
bin=$1
mode=${2:-none}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/long_wav.sh"
LongWav "$work/long.wav"
cp "$bin/kora" "$work/kora"

printf 'key F4\nkey Esc\n' > "$work/search.script"
printf 'key Esc\n' > "$work/plain.script"
video=--video=none
run=""
if [ "$mode" = window ]; then
  video=--video=window
  run="xvfb-run -a"
fi

best() {  # the fastest of three runs, in ms
  b=""
  for i in 1 2 3; do
    t0=$(date +%s%N)
    (cd "$work" && $run ./kora $video --clock=virtual --audio=none --script="$1" long.wav) >/dev/null 2>&1
    t=$((($(date +%s%N) - t0) / 1000000))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}
with=$(best search.script)
without=$(best plain.script)
search=$((with - without))
echo "video=$mode: run with F4 ${with} ms, without ${without} ms: the search takes ${search} ms (target 500 ms, ratio $(awk "BEGIN { printf \"%.2f\", $search / 500 }"))"
