# (filled in as the project grows)

# Board logic: the clue check and clue colouring of a 30 x 30 board, per move and for every line.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_board ${CMAKE_SOURCE_DIR}/tests/bench/bench_board.cpp)
target_link_libraries(bench_board PRIVATE game benchmark::benchmark)

# The play screen: a frame of a fully painted 30 x 30 board offscreen, and painting every cell.
add_executable(bench_gamescene ${CMAKE_SOURCE_DIR}/tests/bench/bench_gamescene.cpp)
target_link_libraries(bench_gamescene PRIVATE desktop_platform benchmark::benchmark)
add_dependencies(bench_gamescene assets_all)
