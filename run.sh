#!/usr/bin/env bash
# Installs what KORA needs, builds it and starts it with the given arguments; with none it
# plays the bundled demo playlist.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/packages.sh"
EnsurePackages "${BuildPackages[@]}"
cmake -S "$top" -B "$top/build" -DKORA_BENCH=OFF -DKORA_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target kora twine demo >/dev/null

if [ $# -eq 0 ]; then
  cd "$top/build/demo"
  exec "$top/build/bin/kora" @DEMO.LST /pg
fi
exec "$top/build/bin/kora" "$@"
