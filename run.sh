#!/usr/bin/env bash
# Installs what KORA needs, builds it and starts it with the given arguments; with none it
# plays the bundled demo playlist. It says what it does while it installs and builds (the
# build's own progress on a terminal, a line per step otherwise) and nothing once all is built.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/packages.sh"
EnsurePackages "${BuildPackages[@]}"

if [ ! -f "$top/build/CMakeCache.txt" ]; then
  echo "Configuring the build in $top/build ..."
fi
if ! configure_log="$(cmake -S "$top" -B "$top/build" -DKORA_BENCH=OFF -DKORA_TESTS=OFF 2>&1)"; then
  echo "$configure_log" >&2
  exit 1
fi

# An up-to-date build prints only "Built target" lines; anything else means work is being
# done (or an error), and is shown: every line on a terminal, the compiler's messages and
# one line for the start and the end otherwise.
terminal=0
[ -t 1 ] && terminal=1
if ! cmake --build "$top/build" -j"$(nproc)" --target kora twine demo 2>&1 | awk -v terminal="$terminal" '
  /\] Built target / { next }
  {
    if (!building) {
      building = 1
      print "Building KORA (the first build takes a minute or more) ..."
    }
    if (terminal || $0 !~ /^\[ *[0-9]+%\]/) print
    fflush()
  }
  END { if (building) print "Built." }'; then
  echo "The build failed." >&2
  exit 1
fi

if [ $# -eq 0 ]; then
  cd "$top/build/demo"
  exec "$top/build/bin/kora" @DEMO.LST /pg
fi
exec "$top/build/bin/kora" "$@"
