#!/bin/sh
# The decoder against the plain WAV file, as a user meets them (the whole program, headless,
# on the virtual clock): a 10-minute 44100 Hz stereo sine sweep as WAV and as FLAC (made by
# SoX), each timed opening to the first frame of the main view, with F4 (the peak search)
# and with F10 (a render with the default settings); medians of RUNS runs (5), reported
# as FLAC / WAV ratios, of the time taken and, for a machine that other work keeps busy,
# of the processor time (user and system, all threads) too. Then the peak resident memory of kora playing a one-hour FLAC for a
# minute, with a jump to its middle.
# Usage: formats_bench.sh BIN_DIR [RUNS]
set -eu
bin=$1
runs=${2:-5}
place=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then place=/dev/shm; fi
work=$(mktemp -d "$place/kora-formats-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$bin/kora" "$work/kora"
cd "$work"

sox -n -r 44100 -c 2 -b 16 long.wav synth 600 sine 100-8000 sine 150-12000 gain -3
sox long.wav long.flac
sox -n -r 44100 -c 2 -b 16 hour.flac synth 3600 sine 100-8000 sine 150-12000 gain -3

printf 'key Esc\n' > open.script
printf 'key F4\nkey Esc\n' > search.script
printf 'key F10\ntype out.wav\nkey Enter\nkey Esc\n' > render.script
printf 'key Enter\nwait 30000\nkey Up\nwait 30000\nkey Esc\nwait 1500\nkey Esc\n' > play.script
./kora --video=none --clock=virtual --audio=none --script=open.script long.wav >/dev/null 2>&1  # kora.gf1

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
once() {  # "elapsed cpu" in ms of a whole run of script $1 on track $2
  t0=$(date +%s%N)
  cpu=$(/usr/bin/time -f '%U %S' ./kora --video=none --clock=virtual --audio=none --script="$1" "$2" 2>&1 >/dev/null |
    tail -1 | awk '{ printf "%d", ($1 + $2) * 1000 }')
  echo "$((($(date +%s%N) - t0) / 1000000)) $cpu"
}
# Sets ${3}_${4} to the median elapsed ms and cpu_${3}_${4} to the median processor ms.
timed() {
  for i in $(seq "$runs"); do once "$1" "$2"; done > times
  eval "${3}_${4}=$(cut -d' ' -f1 times | median)"
  eval "cpu_${3}_${4}=$(cut -d' ' -f2 times | median)"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf("%.2f", (b > 0 ? a / b : 0)) }'; }

cat long.wav long.flac hour.flac > /dev/null  # every file in the page cache
load=$(cut -d' ' -f1-3 /proc/loadavg)
for track in long.wav long.flac; do
  timed open.script $track open "${track#long.}"
  timed search.script $track search "${track#long.}"
  timed render.script $track render "${track#long.}"
done
f4_wav=$((search_wav - open_wav)) f4_flac=$((search_flac - open_flac))
f10_wav=$((render_wav - open_wav)) f10_flac=$((render_flac - open_flac))
cpu_f4_wav=$((cpu_search_wav - cpu_open_wav)) cpu_f4_flac=$((cpu_search_flac - cpu_open_flac))
cpu_f10_wav=$((cpu_render_wav - cpu_open_wav)) cpu_f10_flac=$((cpu_render_flac - cpu_open_flac))
rss_kb=$(/usr/bin/time -f '%M' ./kora --video=none --clock=virtual --audio=none --script=play.script hour.flac 2>&1 >/dev/null | tail -1)
rss_wav_kb=$(/usr/bin/time -f '%M' ./kora --video=none --clock=virtual --audio=none --script=play.script long.wav 2>&1 >/dev/null | tail -1)

line() {  # what, elapsed WAV, elapsed FLAC, processor WAV, processor FLAC, target
  echo "  $1: $2 / $3 ms, ratio $(ratio "$3" "$2") (target at most $6); processor $4 / $5 ms, ratio $(ratio "$5" "$4")"
}
echo "medians of $runs runs (WAV / FLAC), files in $place, load average before: $load"
line "open to the first frame" "$open_wav" "$open_flac" "$cpu_open_wav" "$cpu_open_flac" 1.5
line "F4, the search alone" "$f4_wav" "$f4_flac" "$cpu_f4_wav" "$cpu_f4_flac" 3
line "F10, the render alone" "$f10_wav" "$f10_flac" "$cpu_f10_wav" "$cpu_f10_flac" 1.5
echo "peak resident memory playing a one-hour FLAC: $((rss_kb / 1024)) MB (target under 32 MB); a 10-minute WAV: $((rss_wav_kb / 1024)) MB"
