#!/bin/sh
# `kora --render` of a 10-minute 44100 Hz stereo sine sweep (a sustained signal: a decaying
# one would slow SoX down with denormal numbers) with every digital effect on, against SoX
# running a comparable chain (three equaliser bands, flanger, echos with three taps) on the
# same file. The two alternate, a kora run then a SoX run, RUNS pairs (5 by default), and
# the medians are compared. This is done twice: with the files on a memory file system
# (/dev/shm) and in a directory on disk (DISK_DIR, /var/tmp by default).
# Usage: render_bench.sh BIN_DIR [RUNS] [DISK_DIR]
#
# A render syncs its output before it renames it over the target: on a disk that sync waits
# for the device. It is timed apart (strace -T on the fsync, in runs of their own), and the
# render's own time is the whole run's less that sync; the disk's own time is compared with
# the memory file system's. The load average is printed with each set of figures: the
# machine may be shared. On such a machine BENCH_REALTIME=1 runs both contenders (and only
# them) at a real-time priority (chrt -f, as root), which takes the others' load off the
# figures: what each program does when it has the machine.
set -eu
bin=$1
runs=${2:-5}
disk=${3:-/var/tmp}

run=""
if [ "${BENCH_REALTIME:-0}" = 1 ] && chrt -f 10 true 2>/dev/null; then run="chrt -f 10"; fi
now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Every digital effect on: three peaking bands a channel, the flanger with mix, six echo
# taps, karaoke, digital volume below 100; the rest of kora.gf1 as kora writes it.
Settings() {  # DIR, with long.wav in it
  (cd "$1" && printf 'key Esc\n' > esc.script &&
    ./kora --video=none --clock=virtual --audio=none --script=esc.script long.wav)
  sed -i -e 's/^KA=0/KA=1/' -e 's/^EC=0/EC=1/' -e 's/^DL=100/DL=90 /' -e 's/^DR=100/DR=80 /' \
    -e 's/^EQ=0/EQ=1/' -e 's/^FC=0/FC=1/' \
    -e 's/^Q1=.*/Q1=100,10,6,1\r/' -e 's/^Q2=.*/Q2=1000,20,-3,1\r/' -e 's/^Q3=.*/Q3=8000,10,4,1\r/' \
    -e 's/^Q4=.*/Q4=100,10,6,1\r/' -e 's/^Q5=.*/Q5=1000,20,-3,1\r/' -e 's/^Q6=.*/Q6=8000,10,4,1\r/' \
    -e 's/^E1=.*/E1=70,100\r/' -e 's/^E2=.*/E2=30,200\r/' -e 's/^E3=.*/E3=20,300\r/' \
    -e 's/^E4=.*/E4=70,110\r/' -e 's/^E5=.*/E5=30,210\r/' -e 's/^E6=.*/E6=20,310\r/' "$1/kora.gf1"
}

kora_once() {  # DIR -> ms
  t0=$(now)
  (cd "$1" && $run ./kora --render=out.wav long.wav) >/dev/null 2>&1
  echo $((($(now) - t0) / 1000000))
}
sox_once() {  # DIR -> ms
  t0=$(now)
  $run sox "$1/long.wav" "$1/sox.wav" equalizer 100 1q +6 equalizer 1000 2q -3 equalizer 8000 1q +4 \
    flanger echos 0.8 0.7 100 0.25 200 0.3 300 0.2 2>/dev/null
  echo $((($(now) - t0) / 1000000))
}
sync_once() {  # DIR -> microseconds the render's fsync took
  (cd "$1" && strace -f -qq -e trace=fsync -T -o sync.trace ./kora --render=out.wav long.wav) >/dev/null 2>&1
  sed -n 's/.*fsync(.*<\([0-9.]*\)>.*/\1/p' "$1/sync.trace" | awk '{ s += $1 } END { printf "%d\n", s * 1000000 }'
}
cpu_once() {  # DIR -> ms of processor time (user + system, both threads)
  (cd "$1" && /usr/bin/time -f '%U %S' $run ./kora --render=out.wav long.wav) 2>&1 >/dev/null | tail -1 |
    awk '{ printf "%d\n", ($1 + $2) * 1000 }'
}

# Times one place and prints its figures; FILE gets "kora_ms own_ms sox_ms".
Measure() {  # LABEL PLACE FILE
  work=$(mktemp -d "$2/kora-render-bench.XXXXXX")
  works="$works $work"
  cp "$bin/kora" "$work/kora"
  sox -n -r 44100 -b 16 -c 2 "$work/long.wav" synth 600 sine 20-20000 sine 20000-20 vol 0.9
  Settings "$work"
  cat "$work/long.wav" > /dev/null  # the track in the page cache for both contenders
  kora_once "$work" > /dev/null     # an older out.wav from here on, as for every timed run
  before=$(load)
  : > "$work/kora.ms"
  : > "$work/sox.ms"
  for i in $(seq "$runs"); do
    kora_once "$work" >> "$work/kora.ms"
    sox_once "$work" >> "$work/sox.ms"
  done
  after=$(load)
  kora_ms=$(median < "$work/kora.ms")
  sox_ms=$(median < "$work/sox.ms")
  sync_us=0
  if command -v strace > /dev/null; then
    sync_us=$(for i in $(seq "$runs"); do sync_once "$work"; done | median)
  else
    echo "strace is missing (apt-get install strace): the final sync is not taken off" >&2
  fi
  cpu_ms=$(for i in $(seq "$runs"); do cpu_once "$work"; done | median)
  size=$(stat -c %s "$work/out.wav")
  rm -rf "$work"
  own_ms=$(awk -v k="$kora_ms" -v s="$sync_us" 'BEGIN { printf "%.1f", k - s / 1000 }')
  echo "$1 ($2): load average $before before, $after after${run:+; both at real-time priority ($run)}"
  echo "  kora --render: ${kora_ms} ms median of $runs (final sync ${sync_us} us, own time ${own_ms} ms;" \
    "processor time ${cpu_ms} ms); output $size bytes"
  echo "  sox, comparable chain: ${sox_ms} ms"
  awk -v k="$kora_ms" -v s="$sox_ms" 'BEGIN {
    printf "  faster than real time: %.0fx (target 3000x); faster than sox: %.1fx (target 13x)\n", 600000 / k, s / k }'
  echo "$kora_ms $own_ms $sox_ms" > "$3"
}

works=""
figures=$(mktemp)
trap 'rm -rf $works "$figures" "$figures.disk"' EXIT
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  Measure "memory file system" /dev/shm "$figures"
fi
Measure "disk" "$disk" "$figures.disk"
if [ -s "$figures" ]; then
  awk '{ m = $2 } END { getline d < "'"$figures.disk"'"; split(d, f, " ");
    printf "disk against memory, own time: %.2fx (target at most 1.2x)\n", f[2] / m }' "$figures"
fi
