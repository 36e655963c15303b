# F4 over a 10-minute track: `main_view_bench` (the target is 0.5 s a search).
add_executable(main_view_bench ${CMAKE_CURRENT_LIST_DIR}/main_view_bench.cpp)
target_link_libraries(main_view_bench PRIVATE kora_core benchmark::benchmark)
# The same search as a user meets it, the whole program timed with and without F4:
# `cmake --build . --target bench_main_view` (headless) or bench_main_view_window (Xvfb).
add_custom_target(bench_main_view
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/main_view_bench.sh ${CMAKE_BINARY_DIR}/bin none
  DEPENDS kora USES_TERMINAL)
add_custom_target(bench_main_view_window
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/main_view_bench.sh ${CMAKE_BINARY_DIR}/bin window
  DEPENDS kora USES_TERMINAL)
