#!/bin/sh
# Times a list of tracks rendered by one `kora --render=DIR @LIST` (one worker a core)
# against the same tracks rendered one after another by single-track runs, median of
# three runs each, with every digital effect on. A single-track run shares its engine's
# work between two threads as F10 does; the single-track runs are timed once more held to
# one core (taskset), which shows what rendering the tracks side by side gains.
# Usage: batch_render_bench.sh KORA DIR TRACKS SECONDS
set -eu
kora=$1
dir=$2
tracks=$3
seconds=$4
mkdir -p "$dir"
cd "$dir"
# Every digital effect: volume, karaoke, phase, three bands a channel, flanger with mix,
# six echo taps.
printf 'LP=1\r\nKA=1\r\nEC=1\r\nDL=80\r\nDR=90\r\nEQ=1\r\nFC=1\r\nF4=1\r\nQ1=200,10,8,1\r\nQ2=1000,20,-6,1\r\nQ3=5000,15,4,1\r\nQ4=120,8,6,1\r\nQ5=2500,30,-10,1\r\nQ6=9000,12,5,1\r\nE1=60,120\r\nE2=40,300\r\nE3=20,700\r\nE4=50,90\r\nE5=30,450\r\nE6=10,1000\r\n' >effects.gf1
: >album.lst
i=1
while [ "$i" -le "$tracks" ]; do
  name=track$i.wav
  want=$((seconds * 44100 * 4 + 44))
  if [ ! -f "$name" ] || [ "$(stat -c %s "$name")" -ne "$want" ]; then
    sox -n -r 44100 -c 2 -b 16 "$name" synth "$seconds" pinknoise vol 0.5 synth "$seconds" sine mix 440
  fi
  printf '%s  Track %d\r\n' "$name" "$i" >>album.lst
  i=$((i + 1))
done
cat track*.wav >/dev/null  # every input in the page cache for both contenders

now() { date +%s.%N; }
median() {  # median of three wall times of the command given, which writes into $1
  outDir=$1
  shift
  times=
  for run in 1 2 3; do
    rm -rf "$outDir"
    mkdir -p "$outDir"
    sync
    start=$(now)
    "$@"
    end=$(now)
    times="$times $(echo "$start $end" | awk '{printf "%.3f", $2 - $1}')"
  done
  echo $times | tr ' ' '\n' | sort -n | sed -n 2p
}
oneByOne() {  # [taskset -c CPU]: the wrapper each run goes through
  for track in track*.wav; do
    "$@" "$kora" --config=effects.gf1 --render="single/$track" "$track" >/dev/null
  done
}
wholeList() { "$kora" --config=effects.gf1 --render=out @album.lst >/dev/null; }

singleTime=$(median single oneByOne)
oneCoreTime=$(median single oneByOne taskset -c 0)
listTime=$(median out wholeList)
for track in track*.wav; do cmp -s "single/$track" "out/$track" || echo "DIFFERENT: $track"; done
rm -rf out single
awk -v n="$tracks" -v s="$seconds" -v a="$singleTime" -v c="$oneCoreTime" -v b="$listTime" -v cores="$(nproc)" 'BEGIN {
  printf "%d tracks of %d s, 44100 Hz stereo, every digital effect on, %d cores\n", n, s, cores
  printf "one after another              %7.3f s  %6.0fx real time\n", a, n * s / a
  printf "one after another, one core    %7.3f s  %6.0fx real time\n", c, n * s / c
  printf "whole list                     %7.3f s  %6.0fx real time\n", b, n * s / b
  printf "speed-up over the single runs  %.2f\n", a / b
  printf "speed-up over one-core runs    %.2f\n", c / b
}'
