# The stand-in of the maker's site that `make run` serves (tests/server/server.py --root <build>/site):
# the catalogue and ad settings of tests/server/site, banners drawn from its pictures, and catalogue
# packages sealed by pkgtool from the staged puzzles of shipped packages, each under its catalogue id.
set(PULO_SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(_site_src ${CMAKE_SOURCE_DIR}/tests/server/site)
set(_site_outputs "")

foreach(_file items.json ads.json)
  add_custom_command(OUTPUT ${PULO_SITE_DIR}/pulo/${_file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_site_src}/pulo/${_file} ${PULO_SITE_DIR}/pulo/${_file}
    DEPENDS ${_site_src}/pulo/${_file}
    COMMENT "Site: ${_file}" VERBATIM)
  list(APPEND _site_outputs ${PULO_SITE_DIR}/pulo/${_file})
endforeach()

foreach(_lang en ko ja)
  set(_out ${PULO_SITE_DIR}/pulo/banner_${_lang}.png)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PULO_SITE_DIR}/pulo
    COMMAND ${PULO_RSVG_CONVERT} -w 720 -h 200 -f png -o ${_out} ${_site_src}/banner_${_lang}.svg
    DEPENDS ${_site_src}/banner_${_lang}.svg
    COMMENT "Site: banner_${_lang}.png" VERBATIM)
  list(APPEND _site_outputs ${_out})
endforeach()

# Catalogue id = staged package it is made of.
set(_site_packages pkg_extra_winter=winter pkg_extra_foods=foods)
if(TARGET pkgtool)
  foreach(_pair IN LISTS _site_packages)
    string(REPLACE "=" ";" _pair "${_pair}")
    list(GET _pair 0 _id)
    list(GET _pair 1 _name)
    set(_pkg ${PULO_SITE_DIR}/pulo/${_id}.pkg)
    set(_icon ${PULO_SITE_DIR}/pulo/icons/${_id}.png)
    add_custom_command(OUTPUT ${_pkg} ${_icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PULO_SITE_DIR}/pulo/icons
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/packages/grids/${_name}/icon.png ${_icon}
      COMMAND $<TARGET_FILE:pkgtool> build ${CMAKE_BINARY_DIR}/packages/stage/${_name} ${_pkg} ${_id}
      DEPENDS ${PULO_ASSET_DIR}/packages/${_name}.pkg pkgtool
      COMMENT "Site: ${_id}.pkg" VERBATIM)
    list(APPEND _site_outputs ${_pkg} ${_icon})
  endforeach()
endif()

add_custom_target(site ALL DEPENDS ${_site_outputs})
add_dependencies(site shipped_packages)

add_test(NAME maker_site COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/server/test_maker_site.py)
set_tests_properties(maker_site PROPERTIES LABELS "server" TIMEOUT 120)

# scripts/run-desktop's stand-in across starts, with the offscreen app of this build.
add_test(NAME run_desktop COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/server/test_run_desktop.py
  ${CMAKE_BINARY_DIR})
set_tests_properties(run_desktop PROPERTIES LABELS "server;desktop" TIMEOUT 300)
