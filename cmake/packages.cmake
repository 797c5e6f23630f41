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

# One package from its source folder `src`: the pictures, the icons and (with the package tool) the
# archive `out` sealed under the package id `id`. The files it makes are appended to `outputs`.
function(pulo_package src id out outputs)
  set(_work ${_pkg_work}/grids/${id})
  set(_files "")

  add_custom_command(OUTPUT ${_work}/index.json
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src}/index.json ${_work}/index.json
    DEPENDS ${src}/index.json
    COMMENT "Package ${id}: index" VERBATIM)
  list(APPEND _files ${_work}/index.json)

  file(GLOB _grids CONFIGURE_DEPENDS ${src}/*.txt)
  foreach(_grid IN LISTS _grids)
    get_filename_component(_key ${_grid} NAME_WE)
    add_custom_command(OUTPUT ${_work}/${_key}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_work}
      COMMAND Python3::Interpreter ${_grid2png} ${_grid} ${_work}/${_key}.png
      DEPENDS ${_grid} ${_grid2png} ${_checker}
      COMMENT "Package ${id}: ${_key}" VERBATIM)
    list(APPEND _files ${_work}/${_key}.png)
  endforeach()

  # The pressed button: the same picture, a little smaller, lower and darker.
  set(_svg ${src}/icon.svg)
  if(NOT EXISTS ${_svg})
    message(FATAL_ERROR "${src}: no icon.svg")
  endif()
  add_custom_command(OUTPUT ${_work}/icon_pressed.svg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_work}
    COMMAND Python3::Interpreter ${_pressed_icon} ${_svg} ${_work}/icon_pressed.svg
    DEPENDS ${_svg} ${_pressed_icon}
    COMMENT "Package ${id}: icon_pressed.svg" VERBATIM)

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
      COMMENT "Package ${id}: ${_icon}.png" VERBATIM)
    list(APPEND _files ${_work}/${_icon}.png)
  endforeach()

  set(_made ${${outputs}})
  if(TARGET pkgtool)
    # A clean folder each time, so a puzzle taken out of the sources leaves no picture behind.
    set(_stage ${_pkg_work}/stage/${id})
    get_filename_component(_out_dir ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage} ${_out_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${_files} ${_stage}
      COMMAND $<TARGET_FILE:pkgtool> build ${_stage} ${out} ${id}
      DEPENDS ${_files} pkgtool
      COMMENT "Package ${id}.pkg" VERBATIM)
    list(APPEND _made ${out})
  else()
    list(APPEND _made ${_files})
  endif()
  set(${outputs} ${_made} PARENT_SCOPE)
endfunction()

file(GLOB _pkg_indexes CONFIGURE_DEPENDS ${PULO_PUZZLE_DIR}/*/index.json)
set(_pkg_outputs "")
set(_pkg_names "")
foreach(_index IN LISTS _pkg_indexes)
  get_filename_component(_src ${_index} DIRECTORY)
  get_filename_component(_name ${_src} NAME)
  if(NOT _name MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "puzzles/${_name}: a package name is letters, digits, '_' and '-'")
  endif()
  list(APPEND _pkg_names ${_name})
  pulo_package(${_src} ${_name} ${PULO_ASSET_DIR}/packages/${_name}.pkg _pkg_outputs)
endforeach()

add_custom_target(shipped_packages ALL DEPENDS ${_pkg_outputs})
add_dependencies(assets_all shipped_packages)

# Every shipped puzzle has one solution, as the game's solver script decides under Node.
find_program(PULO_NODE NAMES nodejs node REQUIRED)
add_test(NAME puzzles_solvable
  COMMAND Python3::Interpreter ${_checker} --node ${PULO_NODE} ${PULO_PUZZLE_DIR}
          ${CMAKE_SOURCE_DIR}/tests/server/site/packages)
add_test(NAME puzzlecheck_selftest
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/tools/test_puzzlecheck.py ${PULO_NODE})
add_test(NAME pressed_icon_selftest
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/tools/test_pressed_icon.py)
set_tests_properties(puzzles_solvable puzzlecheck_selftest pressed_icon_selftest PROPERTIES LABELS "packages")
if(TARGET pkgtool)
  # Opens what the build made; it builds nothing itself.
  add_test(NAME shipped_packages_open
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/packages/test_shipped_packages.py
            ${PULO_ASSET_DIR}/packages ${PULO_PUZZLE_DIR} ${CMAKE_BINARY_DIR}/CMakeCache.txt)
  set_tests_properties(shipped_packages_open PROPERTIES LABELS "packages")
endif()
