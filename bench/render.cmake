# `kora --render` of a 10-minute sweep with every effect on against SoX, on a memory file
# system and on disk: `cmake --build . --target bench_render` (medians of five pairs).
add_custom_target(bench_render
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/render_bench.sh ${CMAKE_BINARY_DIR}/bin 5
  DEPENDS kora USES_TERMINAL)
