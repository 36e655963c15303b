#!/usr/bin/env bash
# Installs what the build and the tests need, checks that includes run down the layers, then
# builds and runs every test twice: a normal build, and one under AddressSanitizer and
# UndefinedBehaviorSanitizer; then runs each fuzz target for a few seconds (scripts/fuzz.sh
# runs them for as long as asked).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
source "$top/scripts/packages.sh"
EnsurePackages "${BuildPackages[@]}" "${TestPackages[@]}"
jobs="$(nproc)"

echo "== layers"
"$top/scripts/check_layers.sh"

echo "== normal build"
cmake -S "$top" -B "$top/build" -DKORA_TESTS=ON -DKORA_BENCH=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
(cd "$top/build" && ctest --no-tests=error --output-on-failure -j"$jobs" --timeout 300)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
cmake -S "$top" -B "$top/build-asan" -DKORA_SANITIZE=ON -DKORA_TESTS=ON -DKORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$top/build-asan" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd "$top/build-asan" && ctest --no-tests=error --output-on-failure -j"$jobs" --timeout 600)

echo "== fuzz targets, a few seconds each"
"$top/scripts/fuzz.sh" 5
