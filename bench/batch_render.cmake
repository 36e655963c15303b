# A list rendered by one `kora --render=DIR @LIST` against single-track runs one after
# another: `cmake --build . --target bench_batch_render`.
set(BATCH_BENCH_TRACKS 8 CACHE STRING "Tracks of the batch render benchmark")
set(BATCH_BENCH_SECONDS 600 CACHE STRING "Length of each batch benchmark track in seconds")
set(BATCH_BENCH_DIR ${CMAKE_BINARY_DIR}/bench-batch CACHE PATH "Scratch directory of the batch benchmark")
add_custom_target(bench_batch_render
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/batch_render_bench.sh $<TARGET_FILE:kora> ${BATCH_BENCH_DIR}
          ${BATCH_BENCH_TRACKS} ${BATCH_BENCH_SECONDS}
  DEPENDS kora
  USES_TERMINAL
  COMMENT "Timing a batch render of a list against single-track runs")
