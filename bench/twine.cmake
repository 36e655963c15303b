# Twine against cat on the same few hundred MB: `cmake --build . --target bench_twine`.
# TWINE_BENCH_MB sets the size of each input; TWINE_BENCH_DIR where the files go.
set(TWINE_BENCH_MB 300 CACHE STRING "Size of each Twine benchmark input in MB")
set(TWINE_BENCH_DIR ${CMAKE_BINARY_DIR}/bench-twine CACHE PATH "Scratch directory of the Twine benchmark")
add_custom_target(bench_twine
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/twine_bench.sh $<TARGET_FILE:twine> ${TWINE_BENCH_DIR} ${TWINE_BENCH_MB}
  DEPENDS twine
  USES_TERMINAL
  COMMENT "Timing twine against cat")
