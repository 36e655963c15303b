# CPU taken by kora while it plays a 44100 Hz track through the card with every effect and
# the VU meter on, in a window on Xvfb, on the real clock, for a minute:
#   cmake --build build --target bench_playback_cpu
# PLAY_SECONDS=20 shortens each run, RUNS=5 makes more of them; with perf available the
# report adds where the time goes (NO_PERF=1 leaves it out).
add_custom_target(bench_playback_cpu
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/playback_cpu.sh ${CMAKE_BINARY_DIR}/bin
  DEPENDS kora
  USES_TERMINAL)
