# F10 over a 10-minute track with every effect on against SoX:
# `cmake --build . --target bench_render` (headless, medians of five runs).
add_custom_target(bench_render
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/render_bench.sh ${CMAKE_BINARY_DIR}/bin 5
  DEPENDS kora USES_TERMINAL)
