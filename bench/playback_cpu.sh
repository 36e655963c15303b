#!/usr/bin/env bash
# kora plays a 44100 Hz stereo track in its window (on Xvfb, sound discarded by
# --audio=none where there is no device) with every effect on and the VU meter on. Each of
# RUNS (3) runs measures, from /proc, the share of one core kora takes over PLAY_SECONDS
# (60) of playback, and checks the screen for the "too slow" warning; the median of the
# runs is the figure. Beside it, over the same minute, a process that does nothing but
# sleep 1 ms at a time shows what the play loop's millisecond waits alone cost on this
# machine. Then perf (where it may run) records PROFILE_SECONDS (20) more of one run and
# tells where the time goes; NO_PERF=1 skips it.
#   bench/playback_cpu.sh BIN_DIR
set -euo pipefail
bin="$(cd "${1:?usage: playback_cpu.sh BIN_DIR}" && pwd)"
seconds=${PLAY_SECONDS:-60}
runs=${RUNS:-3}
profile=${PROFILE_SECONDS:-20}
[ -n "${NO_PERF:-}" ] && profile=0
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
cp "$bin/kora" .
sox -n -r 44100 -c 2 -b 16 song.wav synth $((seconds + profile + 20)) sine 440 sine 660 vol 0.6

# Every digital effect on, the equaliser's six bands on, the ECHO2 voices, the VU meter on.
printf 'key F2\nkey Esc\n' > save.script
./kora --video=none --clock=virtual --audio=none --script=save.script song.wav >/dev/null 2>&1
sed -i -e 's/^EQ=0/EQ=1/' -e 's/^FC=0/FC=1/' -e 's/^EC=0/EC=1/' -e 's/^KA=0/KA=1/' \
       -e 's/^LP=0/LP=1/' -e 's/^RP=0/RP=1/' -e 's/^DL=100/DL=90 /' -e 's/^DR=100/DR=90 /' \
       -e 's/^VU=0/VU=1/' -e 's/^\(Q[1-6]=[0-9]*,[0-9]*\),-[0-9]*,0/\1,-20,1/' \
       -e 's/^V1=.*/V1=60,2,140/' -e 's/^V8=.*/V8=60,13,150/' -e 's/^V2=.*/V2=50,0,190/' \
       -e 's/^V9=.*/V9=50,15,200/' kora.gf1

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
share() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / (hz * s) }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1

# Where the red of the warning would be in the last screenshot.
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

kora_shares=() sleeper_shares=() warnings=()
for run in $(seq "$runs"); do
  last=$([ "$run" = "$runs" ] && echo "$profile" || echo 0)
  printf 'wait 1000\nkey Enter\nwait %d\nshot end.png\nkey Esc\nwait 2000\nkey Esc\n' \
    $(( (seconds + last + 3) * 1000 )) > play.script
  DISPLAY=$display SDL_AUDIODRIVER=dummy ./kora --audio=none --clock=real --script=play.script song.wav \
    >/dev/null 2>kora.err &
  kora=$!
  python3 -c 'import time
while True: time.sleep(0.001)' &
  sleeper=$!
  sleep 4  # the panel is up and the card plays
  k0=$(ticks $kora) s0=$(ticks $sleeper)
  sleep "$seconds"
  k1=$(ticks $kora) s1=$(ticks $sleeper)
  kill $sleeper
  if [ "$last" -gt 0 ] && ! perf record -q -g -o perf.data -p $kora -- sleep "$last" >/dev/null 2>&1; then
    rm -f perf.data
  fi
  wait $kora || echo "kora: $(cat kora.err)"
  kora_shares+=("$(share $((k1 - k0)))") sleeper_shares+=("$(share $((s1 - s0)))") warnings+=("$(warned end.png)")
  echo "run $run: kora ${kora_shares[-1]}% of one core; a process sleeping 1 ms at a time ${sleeper_shares[-1]}%;" \
       "\"WARNING ! System too slow !\" at the end: ${warnings[-1]}"
done

echo "playing with every effect and the VU meter on, median of $runs runs of $seconds s:" \
     "$(printf '%s\n' "${kora_shares[@]}" | median)% of one core" \
     "(1-ms sleeps alone: $(printf '%s\n' "${sleeper_shares[@]}" | median)%)"
if [ -f perf.data ]; then
  echo "where the time goes over $profile s (share of kora's samples), by library:"
  perf report -i perf.data --no-children --sort dso --stdio 2>/dev/null | grep -E '^ +[0-9]' | head -8
  echo "and by function:"
  perf report -i perf.data --no-children --sort dso,symbol --stdio 2>/dev/null | grep -E '^ +[0-9]' | head -30
fi
