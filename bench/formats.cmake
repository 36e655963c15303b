# The decoder against the plain WAV file: opening, F4 and F10 of a 10-minute FLAC against the
# same track as WAV, and the memory of playing a one-hour FLAC:
# `cmake --build . --target bench_formats` (headless, medians of five runs).
add_custom_target(bench_formats
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/formats_bench.sh ${CMAKE_BINARY_DIR}/bin 5
  DEPENDS kora USES_TERMINAL)
