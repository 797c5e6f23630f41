# The stand-in of the maker's site that `make run` serves (tests/server/server.py --root <build>/site):
# the catalogue and ad settings of tests/server/site, banners drawn from its pictures, and catalogue
# packages sealed by pkgtool from their own sources in tests/server/site/packages, each under its
# catalogue id.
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

# The catalogue's packages, each made of the sources of its own under its catalogue id, with its
# button picture as the catalogue's icon.
file(GLOB _site_indexes CONFIGURE_DEPENDS ${_site_src}/packages/*/index.json)
foreach(_index IN LISTS _site_indexes)
  get_filename_component(_src ${_index} DIRECTORY)
  get_filename_component(_id ${_src} NAME)
  pulo_package(${_src} ${_id} ${PULO_SITE_DIR}/pulo/${_id}.pkg _site_outputs)
  set(_icon ${PULO_SITE_DIR}/pulo/icons/${_id}.png)
  add_custom_command(OUTPUT ${_icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PULO_SITE_DIR}/pulo/icons
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/packages/grids/${_id}/icon.png ${_icon}
    DEPENDS ${CMAKE_BINARY_DIR}/packages/grids/${_id}/icon.png
    COMMENT "Site: ${_id} icon" VERBATIM)
  list(APPEND _site_outputs ${_icon})
endforeach()

add_custom_target(site ALL DEPENDS ${_site_outputs})
add_dependencies(site shipped_packages)

add_test(NAME maker_site COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/server/test_maker_site.py)
set_tests_properties(maker_site PROPERTIES LABELS "server" TIMEOUT 120)

# scripts/run-desktop's stand-in across starts, with the offscreen app of this build.
add_test(NAME run_desktop COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/server/test_run_desktop.py
  ${CMAKE_BINARY_DIR})
set_tests_properties(run_desktop PROPERTIES LABELS "server;desktop" TIMEOUT 300)
