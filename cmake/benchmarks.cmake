# Benchmarks (Google Benchmark): `make bench` builds them in release and runs every bench_* binary.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()

# Board logic: the clue check and clue colouring of a 30 x 30 board, per move and for every line.
add_executable(bench_board ${CMAKE_SOURCE_DIR}/tests/bench/bench_board.cpp)
target_link_libraries(bench_board PRIVATE game_logic benchmark::benchmark)

# Package archive: opening 100 pictures of 30 x 30, and the floor of reading, inflating and decoding
# them with minizip, zlib and libpng alone.
add_executable(bench_package ${CMAKE_SOURCE_DIR}/tests/bench/bench_package.cpp)
target_link_libraries(bench_package PRIVATE game package_archive benchmark::benchmark PkgConfig::MINIZIP ZLIB::ZLIB
  PNG::PNG)
target_compile_definitions(bench_package PRIVATE PULO_ASSET_DIR="${PULO_ASSET_DIR}")
add_dependencies(bench_package assets_all)

# bench_render: 1800 sprites of one texture drawn offscreen per frame (the board's cells and
# overlays), to check that they batch into few draw calls at frame rate.
add_executable(bench_render ${CMAKE_SOURCE_DIR}/tests/bench/RenderBench.cpp)
target_link_libraries(bench_render PRIVATE desktop_platform benchmark::benchmark)

# The play screen: a frame of a fully painted 30 x 30 board offscreen, and painting every cell.
add_executable(bench_gamescene ${CMAKE_SOURCE_DIR}/tests/bench/bench_gamescene.cpp)
target_link_libraries(bench_gamescene PRIVATE desktop_platform benchmark::benchmark)
add_dependencies(bench_gamescene assets_all)

# One move of the play screen on a 30 x 30 board (cells, clue colours, undo push, the save) beside
# encoding and writing the board file alone.
add_executable(bench_move ${CMAKE_SOURCE_DIR}/tests/bench/bench_move.cpp)
target_link_libraries(bench_move PRIVATE desktop_platform benchmark::benchmark)
add_dependencies(bench_move assets_all)

# An idle play screen and puzzle maker in the desktop's frame loop, battery saving off and on:
# frames drawn and CPU time per idle second side by side.
add_executable(bench_idle ${CMAKE_SOURCE_DIR}/tests/bench/bench_idle.cpp)
target_link_libraries(bench_idle PRIVATE desktop_platform benchmark::benchmark)
add_dependencies(bench_idle assets_all)

# Launch and peak memory as whole processes: the app (to its first title frame; on to a 30 x 30
# board) against an empty scene on the same engine, run in turn by bench_launch.
add_executable(empty_scene ${CMAKE_SOURCE_DIR}/tests/bench/empty_scene.cpp)
target_link_libraries(empty_scene PRIVATE desktop_platform)
add_executable(app_launch ${CMAKE_SOURCE_DIR}/tests/bench/app_launch.cpp)
target_link_libraries(app_launch PRIVATE desktop_platform)
add_dependencies(app_launch assets_all)
add_executable(bench_launch ${CMAKE_SOURCE_DIR}/tests/bench/bench_launch.cpp)
add_dependencies(bench_launch empty_scene app_launch)

# A label taking a new text of 1k to 256k letters: linear, so a page's long title cannot stall.
add_executable(bench_label ${CMAKE_SOURCE_DIR}/tests/bench/bench_label.cpp)
target_link_libraries(bench_label PRIVATE engine benchmark::benchmark)
