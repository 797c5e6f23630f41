# (filled in as the project grows)

# Board logic: the clue check and clue colouring of a 30 x 30 board, per move and for every line.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_board ${CMAKE_SOURCE_DIR}/tests/bench/bench_board.cpp)
target_link_libraries(bench_board PRIVATE game benchmark::benchmark)

# Package archive: opening 100 pictures of 30 x 30, and the floor of inflating and decoding them.
add_executable(bench_package ${CMAKE_SOURCE_DIR}/tests/bench/bench_package.cpp
  ${CMAKE_SOURCE_DIR}/tools/pkgtool/PackageArchive.cpp)
target_link_libraries(bench_package PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_package PRIVATE PULO_ASSET_DIR="${PULO_ASSET_DIR}")
add_dependencies(bench_package assets_all)
