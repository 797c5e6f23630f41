# (filled in as the project grows)

# bench_render: 1800 sprites of one texture drawn offscreen per frame (the board's cells and
# overlays), to check that they batch into few draw calls at frame rate.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_render ${CMAKE_SOURCE_DIR}/tests/bench/RenderBench.cpp)
target_link_libraries(bench_render PRIVATE desktop_platform benchmark::benchmark)
