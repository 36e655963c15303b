# CPU taken by an idle kora: cmake --build build --target bench_idle_cpu
add_custom_target(bench_idle_cpu
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/idle_cpu.sh ${CMAKE_BINARY_DIR}/bin
  DEPENDS kora make_demo
  USES_TERMINAL)
