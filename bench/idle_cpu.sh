#!/usr/bin/env bash
# How much CPU kora takes while it waits for a key with its window open (on Xvfb), and
# headless while it waits for a scripted key far in the future.
#   bench/idle_cpu.sh BIN_DIR
set -euo pipefail
bin="$(cd "${1:?usage: idle_cpu.sh BIN_DIR}" && pwd)"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
cp "$bin/kora" .
"$bin/make_demo" .

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # PID SECONDS -> percent of one core
  local before after hz
  hz=$(getconf CLK_TCK)
  before=$(ticks "$1"); sleep "$2"; after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / (hz * s) }'
}

display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=dummy ./kora ARPEGGIO.WAV >/dev/null 2>&1 &
kora=$!
sleep 2
echo "window open, waiting for a key: $(measure $kora 5)% of one core"
kill $kora

printf 'wait 600000\nkey Esc\n' > idle.script
./kora --video=none --clock=real --audio=none --script=idle.script ARPEGGIO.WAV >/dev/null 2>&1 &
kora=$!
sleep 2
echo "headless, waiting for a scripted key: $(measure $kora 5)% of one core"
kill $kora
