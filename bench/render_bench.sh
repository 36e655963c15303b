#!/bin/sh
# F10 of a 10-minute 44100 Hz stereo track with every digital effect on, timed as a user
# meets it (the whole program, headless: F10, a name, Enter), against SoX running a
# comparable chain (three equaliser bands, flanger, echos with three taps) on the same file.
# Usage: render_bench.sh BIN_DIR [RUNS] [WORK_DIR]   (medians of RUNS runs, 5 by default)
# On a machine that other work keeps busy, BENCH_REALTIME=1 runs both contenders (and only
# them) at a real-time priority (chrt -f, as root), which takes the others' load off the
# figures: what each program does when it has the machine.
# The files go to WORK_DIR, by default a memory file system (/dev/shm) where there is one:
# F10 syncs its output before it renames it, and on a disk that sync, not the program,
# would be timed. Give a directory on disk to time that too.
set -eu
bin=$1
runs=${2:-5}
place=${3:-}
if [ -z "$place" ]; then
  place=${TMPDIR:-/tmp}
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then place=/dev/shm; fi
fi
work=$(mktemp -d "$place/kora-render-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/long_wav.sh"
LongWav "$work/long.wav"
cp "$bin/kora" "$work/kora"

# kora.gf1 as kora writes it, then every digital effect switched on: three peaking bands a
# channel, the flanger with mix, six echo taps, karaoke, digital volume below 100.
(cd "$work" && printf 'key Esc\n' > esc.script && ./kora --video=none --clock=virtual --audio=none --script=esc.script long.wav)
sed -i -e 's/^KA=0/KA=1/' -e 's/^EC=0/EC=1/' -e 's/^DL=100/DL=90 /' -e 's/^DR=100/DR=80 /' \
  -e 's/^EQ=0/EQ=1/' -e 's/^FC=0/FC=1/' \
  -e 's/^Q1=.*/Q1=100,10,6,1\r/' -e 's/^Q2=.*/Q2=1000,20,-3,1\r/' -e 's/^Q3=.*/Q3=8000,10,4,1\r/' \
  -e 's/^Q4=.*/Q4=100,10,6,1\r/' -e 's/^Q5=.*/Q5=1000,20,-3,1\r/' -e 's/^Q6=.*/Q6=8000,10,4,1\r/' \
  -e 's/^E1=.*/E1=70,100\r/' -e 's/^E2=.*/E2=30,200\r/' -e 's/^E3=.*/E3=20,300\r/' \
  -e 's/^E4=.*/E4=70,110\r/' -e 's/^E5=.*/E5=30,210\r/' -e 's/^E6=.*/E6=20,310\r/' "$work/kora.gf1"
printf 'key F10\ntype out.wav\nkey Enter\nkey Esc\n' > "$work/render.script"

run=""
if [ "${BENCH_REALTIME:-0}" = 1 ] && chrt -f 10 true 2>/dev/null; then run="chrt -f 10"; fi
now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
kora_once() {  # ms
  t0=$(now)
  (cd "$work" && $run ./kora --video=none --clock=virtual --audio=none --script="$1" long.wav) >/dev/null 2>&1
  echo $((($(now) - t0) / 1000000))
}
kora_cpu() {  # ms of processor time (user + system, both threads)
  (cd "$work" && /usr/bin/time -f '%U %S' $run ./kora --video=none --clock=virtual --audio=none --script=render.script \
    long.wav) 2>&1 >/dev/null | tail -1 | awk '{ printf "%d\n", ($1 + $2) * 1000 }'
}
sox_once() {
  t0=$(now)
  $run sox "$work/long.wav" "$work/sox.wav" equalizer 100 1q +6 equalizer 1000 2q -3 equalizer 8000 1q +4 \
    flanger echos 0.8 0.7 100 0.25 200 0.3 300 0.2 2>/dev/null
  echo $((($(now) - t0) / 1000000))
}

cat "$work/long.wav" > /dev/null  # the track in the page cache for every contender
load=$(cut -d' ' -f1-3 /proc/loadavg)
kora_ms=$(for i in $(seq "$runs"); do kora_once render.script; done | median)
idle_ms=$(for i in $(seq "$runs"); do kora_once esc.script; done | median)
sox_ms=$(for i in $(seq "$runs"); do sox_once; done | median)
cpu_ms=$(for i in $(seq "$runs"); do kora_cpu; done | median)
size=$(stat -c %s "$work/out.wav")
echo "files in $place; load average before: $load${run:+; both at real-time priority ($run)}"
echo "kora F10, whole run: ${kora_ms} ms median of $runs (start and end alone: ${idle_ms} ms; processor time ${cpu_ms} ms); output $size bytes"
echo "sox, comparable chain: ${sox_ms} ms"
awk -v k="$kora_ms" -v s="$sox_ms" 'BEGIN {
  printf "faster than real time: %.0fx (target 1500x); faster than sox: %.1fx (target 10x)\n", 600000 / k, s / k }'
