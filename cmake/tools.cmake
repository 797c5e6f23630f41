# Build-time tools.

# pkgtool: builds, lists and extracts the password-protected package archives. It shares the
# password derivation and the package-name rule with the game, so it compiles those units itself instead of linking the
# whole game.
add_executable(pkgtool
  ${CMAKE_SOURCE_DIR}/tools/pkgtool/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/pkgtool/PackageArchive.cpp
  ${CMAKE_SOURCE_DIR}/Classes/PackagePassword.cpp
  ${CMAKE_SOURCE_DIR}/Classes/PackageName.cpp
  ${CMAKE_SOURCE_DIR}/Classes/sha1.c)
target_link_libraries(pkgtool PRIVATE engine)
# Packages are assets; the tests (which depend on the assets) run pkgtool themselves too.
add_dependencies(assets_all pkgtool)
