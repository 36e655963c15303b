# The long run: a three-track playlist played round for SOAK_MINUTES of program time (two
# hours by default) with every effect on; memory, the recording's alignment and a clean end.
# `cmake --build . --target bench_soak` (under a minute here; the recording, removed at the end,
# takes about 1.3 GB meanwhile).
set(SOAK_MINUTES 120 CACHE STRING "Program time of the soak run in minutes")
set(SOAK_DIR ${CMAKE_BINARY_DIR}/bench-soak CACHE PATH "Scratch directory of the soak run")
add_executable(soak_bench ${CMAKE_CURRENT_LIST_DIR}/soak_bench.cpp)
add_custom_target(bench_soak
  COMMAND soak_bench $<TARGET_FILE:kora> ${SOAK_MINUTES} ${SOAK_DIR}
  DEPENDS kora soak_bench
  USES_TERMINAL)
# Ten minutes of it with every test run: the same checks, a few seconds.
add_test(NAME SoakTenMinutes COMMAND soak_bench $<TARGET_FILE:kora> 10 ${CMAKE_BINARY_DIR}/soak-test)
