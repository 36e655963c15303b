# The long run: a three-track playlist played round for SOAK_MINUTES of program time (two
# hours by default) with every effect on; memory, the recording's alignment and a clean end.
# `cmake --build . --target bench_soak` (under a minute here; the recording, removed at the end,
# takes about 1.3 GB meanwhile). The program lives with the tests, which run ten minutes of it.
set(SOAK_MINUTES 120 CACHE STRING "Program time of the soak run in minutes")
set(SOAK_DIR ${CMAKE_BINARY_DIR}/bench-soak CACHE PATH "Scratch directory of the soak run")
if(NOT TARGET kora_soak)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/soak ${CMAKE_BINARY_DIR}/tests/soak)
endif()
add_custom_target(bench_soak
  COMMAND kora_soak $<TARGET_FILE:kora> ${SOAK_MINUTES} ${SOAK_DIR}
  DEPENDS kora kora_soak
  USES_TERMINAL)
