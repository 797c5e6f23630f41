# Build-time tools.

# The package archives' writer and reader (build, list, extract): a library of its own, so the tool
# and the package benchmark link the one build of it. It shares the password derivation, the
# package-name rule and the index reader with the game through the game's logic library.
add_library(package_archive STATIC ${CMAKE_SOURCE_DIR}/tools/pkgtool/PackageArchive.cpp)
target_link_libraries(package_archive PUBLIC game_logic PkgConfig::MINIZIP ZLIB::ZLIB)

# pkgtool: builds, lists and extracts the password-protected package archives.
add_executable(pkgtool ${CMAKE_SOURCE_DIR}/tools/pkgtool/main.cpp)
target_link_libraries(pkgtool PRIVATE package_archive)
# Packages are assets; the tests (which depend on the assets) run pkgtool themselves too.
add_dependencies(assets_all pkgtool)
