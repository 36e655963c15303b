#!/usr/bin/env bash
# From a key pressed in kora's window (xdotool on Xvfb) to the change in the sound that
# reaches the sound device: SDL's file-writing driver (SDL_AUDIODRIVER=disk) takes the
# sound at the device's pace, a buffer at a time. A watcher stamps each write of the file
# with the time, so the device's frame at any moment is known: the last write's end, plus
# the frames the device has played since. The moment xdotool has sent the key is mapped
# so. The track's samples count the frames (1000 + frame / 882, a step every 20 ms), so
# where the sound stops or jumps is plain in the file. TRIALS (10) times each:
#   Esc   - from the key to silence (the fade's end);
#   Right - from the key to the first frame of the track 10 s further on.
# Prints each trial and the medians in ms.
#   bench/stop_latency.sh BIN_DIR
set -euo pipefail
bin="$(cd "${1:?usage: stop_latency.sh BIN_DIR}" && pwd)"
trials=${TRIALS:-10}
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
cp "$bin/kora" .
python3 - <<'PY'
import struct
frames = 44100 * 600
data = bytearray()
for f in range(0, frames, 882):
    v = 1000 + f // 882
    data += struct.pack('<hh', v, v) * 882
header = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 2, 44100, 176400, 4, 16)
open('count.wav', 'wb').write(header + b'data' + struct.pack('<I', len(data)) + data)
PY

display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw ./kora --clock=real count.wav >/dev/null 2>kora.err &
kora=$!
sleep 2
window=$(xdotool search --sync --name '^KORA$' | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
key() { xdotool key --clearmodifiers "$1"; }
python3 - > writes <<'PY' &
import os, time
last = -1
while True:
    size = os.stat('out.raw').st_size
    if size != last:
        print(time.time_ns(), size, flush=True)
        last = size
    time.sleep(0.0005)
PY

: > marks
for trial in $(seq "$trials"); do
  for what in Escape Right; do
    key Return
    sleep 4  # the first sound comes 1.49 s after Enter
    key "$what"
    echo "$what $(date +%s%N)" >> marks  # the key goes out as xdotool ends
    sleep 2.5  # a seek is heard after the next fill or two
    [ "$what" = Right ] && key Escape && sleep 1
  done
done
key Escape
wait $kora || true

python3 - <<'PY'
import array, statistics
samples = array.array('h', open('out.raw', 'rb').read()[:-(len(open('out.raw', 'rb').read()) % 4) or None])
left = samples[0::2]
results = {'Escape': [], 'Right': []}
writes = [tuple(map(int, line.split())) for line in open('writes')]
def device_frame(t):
    # The last write before t, and what the device has played of it since.
    when, size = max((w for w in writes if w[0] <= t), default=writes[0])
    return size // 4 - 1024 + min((t - when) * 44100 // 10**9, 1024)
for line in open('marks'):
    what, mark = line.split()
    at = device_frame(int(mark))
    f = at
    if what == 'Escape':
        # the first frame from which 441 frames (10 ms) are silent
        while f < len(left) and any(left[f:f + 441]):
            f += 1
    else:
        # the first frame that jumps by more than a second's worth of the count
        while f + 1 < len(left) and abs(left[f + 1] - left[f]) < 60:
            f += 1
        f += 1
    ms = (f - at) * 1000 / 44100
    results[what].append(ms)
    print(f'{what}: {ms:.0f} ms')
for what, values in results.items():
    print(f'{what}: median of {len(values)}: {statistics.median(values):.0f} ms (from {min(values):.0f} to {max(values):.0f})')
PY
