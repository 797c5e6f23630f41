# The puzzle packages that come with the app. Every folder of puzzles/ with an index.json is one
# package: its text grids become the puzzle pictures, its icon.svg the two button pictures, and the
# package tool seals them into ${PULO_ASSET_DIR}/packages/<name>.pkg.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(PULO_RSVG_CONVERT rsvg-convert REQUIRED)

set(PULO_PUZZLE_DIR ${CMAKE_SOURCE_DIR}/puzzles)
set(_pkg_work ${CMAKE_BINARY_DIR}/packages)
set(_grid2png ${CMAKE_SOURCE_DIR}/tools/grid2png.py)
set(_checker ${CMAKE_SOURCE_DIR}/tools/puzzlecheck.py)
set(_pressed_icon ${CMAKE_SOURCE_DIR}/tools/pressed_icon.py)

file(GLOB _pkg_indexes CONFIGURE_DEPENDS ${PULO_PUZZLE_DIR}/*/index.json)
set(_pkg_outputs "")
set(_pkg_names "")
foreach(_index IN LISTS _pkg_indexes)
  get_filename_component(_src ${_index} DIRECTORY)
  get_filename_component(_name ${_src} NAME)
  if(NOT _name MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "puzzles/${_name}: a package name is letters, digits, '_' and '-'")
  endif()
  set(_work ${_pkg_work}/grids/${_name})
  set(_files "")

  add_custom_command(OUTPUT ${_work}/index.json
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_index} ${_work}/index.json
    DEPENDS ${_index}
    COMMENT "Package ${_name}: index" VERBATIM)
  list(APPEND _files ${_work}/index.json)

  file(GLOB _grids CONFIGURE_DEPENDS ${_src}/*.txt)
  foreach(_grid IN LISTS _grids)
    get_filename_component(_key ${_grid} NAME_WE)
    add_custom_command(OUTPUT ${_work}/${_key}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_work}
      COMMAND Python3::Interpreter ${_grid2png} ${_grid} ${_work}/${_key}.png
      DEPENDS ${_grid} ${_grid2png} ${_checker}
      COMMENT "Package ${_name}: ${_key}" VERBATIM)
    list(APPEND _files ${_work}/${_key}.png)
  endforeach()

  # The pressed button: the same picture, a little smaller, lower and darker.
  set(_svg ${_src}/icon.svg)
  if(NOT EXISTS ${_svg})
    message(FATAL_ERROR "puzzles/${_name}: no icon.svg")
  endif()
  add_custom_command(OUTPUT ${_work}/icon_pressed.svg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_work}
    COMMAND Python3::Interpreter ${_pressed_icon} ${_svg} ${_work}/icon_pressed.svg
    DEPENDS ${_svg} ${_pressed_icon}
    COMMENT "Package ${_name}: icon_pressed.svg" VERBATIM)

  foreach(_icon icon icon_pressed)
    if(_icon STREQUAL "icon")
      set(_from ${_svg})
    else()
      set(_from ${_work}/icon_pressed.svg)
    endif()
    add_custom_command(OUTPUT ${_work}/${_icon}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_work}
      COMMAND ${PULO_RSVG_CONVERT} -w 256 -h 256 -f png -o ${_work}/${_icon}.png ${_from}
      DEPENDS ${_from}
      COMMENT "Package ${_name}: ${_icon}.png" VERBATIM)
    list(APPEND _files ${_work}/${_icon}.png)
  endforeach()

  list(APPEND _pkg_names ${_name})
  if(TARGET pkgtool)
    # A clean folder each time, so a puzzle taken out of the sources leaves no picture behind.
    set(_stage ${_pkg_work}/stage/${_name})
    set(_out ${PULO_ASSET_DIR}/packages/${_name}.pkg)
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage} ${PULO_ASSET_DIR}/packages
      COMMAND ${CMAKE_COMMAND} -E copy ${_files} ${_stage}
      COMMAND $<TARGET_FILE:pkgtool> build ${_stage} ${_out} ${_name}
      DEPENDS ${_files} pkgtool
      COMMENT "Package ${_name}.pkg" VERBATIM)
    list(APPEND _pkg_outputs ${_out})
  else()
    list(APPEND _pkg_outputs ${_files})
  endif()
endforeach()

add_custom_target(shipped_packages ALL DEPENDS ${_pkg_outputs})
add_dependencies(assets_all shipped_packages)

# Every shipped puzzle has one solution, as the game's solver script decides under Node.
find_program(PULO_NODE NAMES nodejs node REQUIRED)
add_test(NAME puzzles_solvable
  COMMAND Python3::Interpreter ${_checker} --node ${PULO_NODE} ${PULO_PUZZLE_DIR})
add_test(NAME puzzlecheck_selftest
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/packages/test_puzzlecheck.py ${PULO_NODE})
add_test(NAME pressed_icon_selftest
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/packages/test_pressed_icon.py)
set_tests_properties(puzzles_solvable puzzlecheck_selftest pressed_icon_selftest PROPERTIES LABELS "packages")
if(TARGET pkgtool)
  # Opens what the build made; it builds nothing itself.
  add_test(NAME shipped_packages_open
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/packages/test_shipped_packages.py
            ${PULO_ASSET_DIR}/packages ${PULO_PUZZLE_DIR} ${CMAKE_BINARY_DIR}/CMakeCache.txt)
  set_tests_properties(shipped_packages_open PROPERTIES LABELS "packages")
endif()
