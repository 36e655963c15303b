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

# The engine's threads (the render's block pipeline, the batch workers) and the decoder's
# workers under ThreadSanitizer: the engine tests, the render and batch-render
# whole-program tests, and the decoded-track tests.
echo "== ThreadSanitizer build: the engine, the render, the batch render and the decoder"
tsanTests=(effects_test render_e2e_test batch_render_e2e_test wav_test)
tsanSuites='^(BlockStage|Echo|Equaliser[A-Za-z]*|Flanger[A-Za-z]*|Formats|Output|Render|VectorPaths|RenderRun|BatchRender|[A-Za-z]*/?Batch[A-Za-z0-9]*|DecodedTrack)[./]'
cmake -S "$top" -B "$top/build-tsan" -DKORA_TSAN=ON -DKORA_TESTS=ON -DKORA_BENCH=OFF >/dev/null
cmake --build "$top/build-tsan" -j"$jobs" --target kora "${tsanTests[@]}"
(cd "$top/build-tsan" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --no-tests=error --output-on-failure -j"$jobs" --timeout 600 -R "$tsanSuites")

echo "== fuzz targets, a few seconds each"
"$top/scripts/fuzz.sh" 5
