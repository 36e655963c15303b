# The emulated card: the cost of mixing fourteen voices, and of the port traffic of a fill.
add_executable(card_bench ${CMAKE_CURRENT_LIST_DIR}/card_bench.cpp)
target_link_libraries(card_bench PRIVATE kora_card kora_gf1 benchmark::benchmark)
