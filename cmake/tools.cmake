# Build-time tools.

# pkgtool: builds, lists and extracts the password-protected package archives. It shares the
# password derivation and the package-name rule with the game through the game's logic library.
add_executable(pkgtool
  ${CMAKE_SOURCE_DIR}/tools/pkgtool/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/pkgtool/PackageArchive.cpp)
target_link_libraries(pkgtool PRIVATE game_logic)
# Packages are assets; the tests (which depend on the assets) run pkgtool themselves too.
add_dependencies(assets_all pkgtool)
