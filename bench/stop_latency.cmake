# From a key in kora's window (xdotool on Xvfb) to the change in the sound the device gets
# (SDL's disk driver): Esc to silence and Right to the seek heard, medians of ten, in ms:
#   cmake --build build --target bench_stop_latency
add_custom_target(bench_stop_latency
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/stop_latency.sh ${CMAKE_BINARY_DIR}/bin
  DEPENDS kora
  USES_TERMINAL)
