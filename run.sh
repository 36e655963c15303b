#!/usr/bin/env bash
# Installs what KORA needs, builds it and starts it with the given arguments; with none it
# plays the bundled demo playlist.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/packages.sh"
EnsurePackages "${BuildPackages[@]}"
cmake -S "$top" -B "$top/build" -DKORA_BENCH=OFF -DKORA_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target kora twine demo >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --video=none "* ]]; then
  echo "KORA needs a display for its window, and none is set (DISPLAY / WAYLAND_DISPLAY)." >&2
  echo "Run it headless with an input script instead, for example:" >&2
  echo "  build/bin/kora --video=none --clock=virtual --script=tests/e2e/demo.script @build/demo/DEMO.LST" >&2
  echo "or under a virtual display: xvfb-run ./run.sh" >&2
fi
if [ $# -eq 0 ]; then
  cd "$top/build/demo"
  exec "$top/build/bin/kora" @DEMO.LST /pg
fi
exec "$top/build/bin/kora" "$@"
