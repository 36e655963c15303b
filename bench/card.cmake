# The emulated card: the cost of mixing fourteen voices, of the port traffic of a fill, and of
# the level meters' reads at a poll.
add_executable(card_bench ${CMAKE_CURRENT_LIST_DIR}/card_bench.cpp)
target_link_libraries(card_bench PRIVATE kora_card kora_gf1 benchmark::benchmark)
