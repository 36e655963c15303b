#!/usr/bin/env bash
# kora plays a sustained 44100 Hz stereo sweep in its window on Xvfb, on the real clock,
# with every effect on and the VU meter on; the sound goes to SDL's file-writing driver
# (SDL_AUDIODRIVER=disk, into /dev/null), which takes it at the device's pace. Each of RUNS
# (5) runs measures over PLAY_SECONDS (60), from /proc:
#   - the share of one core kora takes (user + system time of all its threads);
#   - its wake-ups a second: voluntary context switches, of all its threads (the sound
#     device's thread included) and of the main thread alone;
# and, side by side over the same time, the same for a C program that only sleeps 1 ms at
# a time. The screen is checked for the "too slow" warning at the end of each run. Then
# kora waits in the main view (no voice runs) for IDLE_SECONDS (20): its share and
# wake-ups there. Last, for FLOOR_SECONDS (30), bench/frame_floor.c runs beside the sleeper:
# a program that only shows a changing picture 60 times a second on the same Xvfb and keeps
# a sound device fed as kora does, the cost that no work of kora's own can take away
# (FLOOR_SECONDS=0 leaves it out). Medians of the runs are the figures. With perf
# available, PROFILE_SECONDS (20) more of the last run are recorded and reported; NO_PERF=1
# leaves it out.
#   bench/playback_cpu.sh BIN_DIR
set -euo pipefail
bin="$(cd "${1:?usage: playback_cpu.sh BIN_DIR}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
seconds=${PLAY_SECONDS:-60}
idle=${IDLE_SECONDS:-20}
runs=${RUNS:-5}
profile=${PROFILE_SECONDS:-20}
floor=${FLOOR_SECONDS:-30}
[ -n "${NO_PERF:-}" ] && profile=0
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
cp "$bin/kora" .
sox -n -r 44100 -c 2 -b 16 song.wav synth $((seconds + profile + 20)) sine 40:16000 sine 16000:40 vol 0.6

cat > sleeper.c <<'C'
#include <time.h>
int main(void) {
  struct timespec ms = {0, 1000000};
  for (;;) nanosleep(&ms, 0);
}
C
cc -O2 -o sleeper sleeper.c
if [ "$floor" -gt 0 ]; then
  # shellcheck disable=SC2046
  cc -O2 -o frame_floor "$here/frame_floor.c" $(sdl2-config --cflags --libs) -lX11
fi

# Every digital effect on, the equaliser's six bands on, the ECHO2 voices, the VU meter on.
printf 'key F2\nkey Esc\n' > save.script
./kora --video=none --clock=virtual --audio=none --script=save.script song.wav >/dev/null 2>&1
sed -i -e 's/^EQ=0/EQ=1/' -e 's/^FC=0/FC=1/' -e 's/^EC=0/EC=1/' -e 's/^KA=0/KA=1/' \
       -e 's/^LP=0/LP=1/' -e 's/^RP=0/RP=1/' -e 's/^DL=100/DL=90 /' -e 's/^DR=100/DR=90 /' \
       -e 's/^VU=0/VU=1/' -e 's/^\(Q[1-6]=[0-9]*,[0-9]*\),-[0-9]*,0/\1,-20,1/' \
       -e 's/^V1=.*/V1=60,2,140/' -e 's/^V8=.*/V8=60,13,150/' -e 's/^V2=.*/V2=50,0,190/' \
       -e 's/^V9=.*/V9=50,15,200/' kora.gf1

hz=$(getconf CLK_TCK)
ticks() { cat /proc/"$1"/task/*/stat | awk '{ t += $14 + $15 } END { print t }'; }
switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
main_switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
share() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.3f", 100 * t / (hz * s) }'; }
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3g", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1

# Whether the red of the warning shows in a screenshot.
warned() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height = 8, b'', 0, 0
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR': width, height = struct.unpack('>II', body[:8])
    if kind == b'IDAT': idat += body
    pos += 12 + length
raw, rows, stride, prev = zlib.decompress(idat), [], width * 3, bytearray(width * 3)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0; b = prev[i]; c = prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
red = sum(1 for y in range(6, 14) for x in range(204, 420) if tuple(rows[y][3 * x:3 * x + 3]) == (255, 0, 0))
print('yes' if red else 'no')
PY
}

k_share=() s_share=() k_wake=() k_main=() s_wake=() ratios=() i_share=() i_wake=() i_main=()
f_share=() f_wake=() f_sleeper=() f_ratios=()
for run in $(seq "$runs"); do
  last=$([ "$run" = "$runs" ] && echo "$profile" || echo 0)
  play_ms=$(( (seconds + last + 3) * 1000 ))
  printf 'wait 1000\nkey Enter\nwait %d\nshot end.png\nkey Esc\nwait %d\nkey Esc\n' \
    "$play_ms" $(( (idle + 4) * 1000 )) > play.script
  DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    ./kora --clock=real --script=play.script song.wav >/dev/null 2>kora.err &
  kora=$!
  ./sleeper &
  sleeper=$!
  sleep 4  # the panel is up and the card plays
  k0=$(ticks $kora) s0=$(ticks $sleeper) w0=$(switches $kora) m0=$(main_switches $kora) z0=$(switches $sleeper)
  sleep "$seconds"
  k1=$(ticks $kora) s1=$(ticks $sleeper) w1=$(switches $kora) m1=$(main_switches $kora) z1=$(switches $sleeper)
  kill $sleeper
  if [ "$last" -gt 0 ] && ! perf record -q -g -o perf.data -p $kora -- sleep "$last" >/dev/null 2>&1; then
    rm -f perf.data
  fi
  # Esc came now (at 1 s + play_ms): the main view is back 2 s later.
  sleep 2
  i0=$(ticks $kora) j0=$(switches $kora) n0=$(main_switches $kora)
  sleep "$idle"
  i1=$(ticks $kora) j1=$(switches $kora) n1=$(main_switches $kora)
  wait $kora || echo "kora: $(cat kora.err)"
  k_share+=("$(share $((k1 - k0)) "$seconds")") s_share+=("$(share $((s1 - s0)) "$seconds")")
  k_wake+=("$(rate $((w1 - w0)) "$seconds")") k_main+=("$(rate $((m1 - m0)) "$seconds")")
  s_wake+=("$(rate $((z1 - z0)) "$seconds")") ratios+=("$(ratio "${k_share[-1]}" "${s_share[-1]}")")
  i_share+=("$(share $((i1 - i0)) "$idle")") i_wake+=("$(rate $((j1 - j0)) "$idle")") i_main+=("$(rate $((n1 - n0)) "$idle")")
  echo "run $run: playing: kora ${k_share[-1]}% of one core, ${k_wake[-1]} wake-ups/s (main thread ${k_main[-1]});" \
       "the 1-ms sleeper ${s_share[-1]}%, ${s_wake[-1]} wake-ups/s; kora/sleeper ${ratios[-1]};" \
       "warning at the end: $(warned end.png)." \
       "Main view: ${i_share[-1]}%, ${i_wake[-1]} wake-ups/s (main thread ${i_main[-1]})"
  if [ "$floor" -gt 0 ]; then
    DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ./frame_floor >/dev/null 2>&1 &
    least=$!
    ./sleeper &
    sleeper=$!
    sleep 2
    f0=$(ticks $least) s0=$(ticks $sleeper) w0=$(switches $least)
    sleep "$floor"
    f1=$(ticks $least) s1=$(ticks $sleeper) w1=$(switches $least)
    kill $least $sleeper
    wait $least $sleeper 2>/dev/null || true
    f_share+=("$(share $((f1 - f0)) "$floor")") f_sleeper+=("$(share $((s1 - s0)) "$floor")")
    f_wake+=("$(rate $((w1 - w0)) "$floor")") f_ratios+=("$(ratio "${f_share[-1]}" "${f_sleeper[-1]}")")
    echo "  the floor (60 frames/s and a fed sound device, nothing else): ${f_share[-1]}% of one core," \
         "${f_wake[-1]} wake-ups/s; the sleeper beside it ${f_sleeper[-1]}%; floor/sleeper ${f_ratios[-1]}"
  fi
done

m() { printf '%s\n' "$@" | median; }
echo "medians of $runs runs, $seconds s of playback with every effect and the VU meter on:"
echo "  kora $(m "${k_share[@]}")% of one core, $(m "${k_wake[@]}") wake-ups/s (main thread $(m "${k_main[@]}"))"
echo "  1-ms sleeper $(m "${s_share[@]}")% of one core, $(m "${s_wake[@]}") wake-ups/s; kora/sleeper $(m "${ratios[@]}")"
echo "  idle in the main view ($idle s): $(m "${i_share[@]}")% of one core, $(m "${i_wake[@]}") wake-ups/s" \
     "(main thread $(m "${i_main[@]}"))"
if [ "$floor" -gt 0 ]; then
  echo "  the floor ($floor s): $(m "${f_share[@]}")% of one core, $(m "${f_wake[@]}") wake-ups/s;" \
       "the sleeper beside it $(m "${f_sleeper[@]}")%; floor/sleeper $(m "${f_ratios[@]}")"
fi
if [ -f perf.data ]; then
  echo "where the time goes over $profile s (share of kora's samples), by library:"
  perf report -i perf.data --no-children --sort dso --stdio 2>/dev/null | grep -E '^ +[0-9]' | head -8
  echo "and by function:"
  perf report -i perf.data --no-children --sort dso,symbol --stdio 2>/dev/null | grep -E '^ +[0-9]' | head -30
fi
