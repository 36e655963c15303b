# CPU and wake-ups of kora while it plays a sustained 44100 Hz sweep through the card with
# every effect and the VU meter on, in a window on Xvfb, on the real clock, for a minute,
# beside a program that only sleeps 1 ms at a time; then idle in the main view:
#   cmake --build build --target bench_playback_cpu
# PLAY_SECONDS=20 shortens each run, RUNS=3 makes fewer of them (5); with perf available
# the report adds where the time goes (NO_PERF=1 leaves it out). Each run ends with the
# floor beside the sleeper: bench/frame_floor.c, 60 frames a second and a fed sound device
# with no other work (FLOOR_SECONDS=0 leaves it out).
add_custom_target(bench_playback_cpu
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/playback_cpu.sh ${CMAKE_BINARY_DIR}/bin
  DEPENDS kora
  USES_TERMINAL)
