# The game's own assets in the asset root (${PULO_ASSET_DIR}): the files of assets/ as they are,
# the sprite sheets packed from assets/sprites/ (SVG sources, not copied), the fonts taken from
# Debian's font packages, the sound effects and the background-music tracks. Every output has its
# own custom command, so only what changed is made again.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(SOX_PROGRAM sox REQUIRED)
find_package(Python3 COMPONENTS Interpreter REQUIRED)

add_executable(sheetpack ${CMAKE_SOURCE_DIR}/tools/sheetpack/main.cpp)
target_link_libraries(sheetpack PRIVATE engine_base)

set(_asset_outputs)

# Plain files of assets/, except the sprite sources and their generator.
file(GLOB_RECURSE _asset_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets
     ${CMAKE_SOURCE_DIR}/assets/*)
list(FILTER _asset_files EXCLUDE REGEX "^sprites/")
foreach(rel ${_asset_files})
  set(out ${PULO_ASSET_DIR}/${rel})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/assets/${rel} ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/${rel}
    COMMENT "Asset ${rel}" VERBATIM)
  list(APPEND _asset_outputs ${out})
endforeach()

# Sprite sheets: one PNG per SVG (rsvg-convert), then packed textures and one plist per sheet.
# A source is named after its frame without ".png" (the frame "fendal.jpg" is fendal.jpg.svg).
# The frames a sheet's extra_page.txt names go into a second texture, <sheet>_extra.png.
foreach(sheet pulo pulo2 fendal)
  file(GLOB _svgs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sprites/${sheet}/*.svg)
  set(_frame_dir ${CMAKE_BINARY_DIR}/sprites/${sheet})
  file(MAKE_DIRECTORY ${_frame_dir})
  set(_page_list ${CMAKE_SOURCE_DIR}/assets/sprites/${sheet}/extra_page.txt)
  set(_extra_frames)
  set(_page_dep)
  set(_outputs ${PULO_ASSET_DIR}/${sheet}.plist ${PULO_ASSET_DIR}/${sheet}.png
      ${PULO_ASSET_DIR}/${sheet}.rgba.zst)
  if(EXISTS ${_page_list})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_page_list})
    file(STRINGS ${_page_list} _extra_frames REGEX "^[^#]")
    set(_page_dep ${_page_list})
    list(APPEND _outputs ${PULO_ASSET_DIR}/${sheet}_extra.png ${PULO_ASSET_DIR}/${sheet}_extra.rgba.zst)
  endif()
  set(_pngs)
  set(_args)
  set(_extra_args)
  foreach(svg ${_svgs})
    get_filename_component(base ${svg} NAME_WLE)
    if(base MATCHES "\\.[a-z]+$")
      set(frame ${base})
    else()
      set(frame ${base}.png)
    endif()
    set(png ${_frame_dir}/${base}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${RSVG_CONVERT} ${svg} -o ${png}
      DEPENDS ${svg} VERBATIM)
    list(APPEND _pngs ${png})
    if(frame IN_LIST _extra_frames)
      list(APPEND _extra_args "${frame}=${png}")
      list(REMOVE_ITEM _extra_frames ${frame})
    else()
      list(APPEND _args "${frame}=${png}")
    endif()
  endforeach()
  if(_extra_frames)
    message(FATAL_ERROR "${_page_list} names frames without a source: ${_extra_frames}")
  endif()
  if(_extra_args)
    list(PREPEND _extra_args --page ${PULO_ASSET_DIR}/${sheet}_extra.png)
  endif()
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PULO_ASSET_DIR}
    COMMAND sheetpack ${PULO_ASSET_DIR}/${sheet}.plist ${PULO_ASSET_DIR}/${sheet}.png ${_args} ${_extra_args}
    DEPENDS sheetpack ${_pngs} ${_page_dep}
    COMMENT "Sprite sheet ${sheet}" VERBATIM)
  list(APPEND _asset_outputs ${_outputs})
endforeach()

# The fallback catalogue icon, a plain image in the asset root.
add_custom_command(OUTPUT ${PULO_ASSET_DIR}/img_missing.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PULO_ASSET_DIR}
  COMMAND ${RSVG_CONVERT} ${CMAKE_SOURCE_DIR}/assets/sprites/img_missing.svg
          -o ${PULO_ASSET_DIR}/img_missing.png
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/sprites/img_missing.svg VERBATIM)
list(APPEND _asset_outputs ${PULO_ASSET_DIR}/img_missing.png)

# Fonts: the rounded Nanum faces for the text and number fonts, IPAex Gothic for Japanese.
find_file(PULO_FONT_TEXT NanumSquareRoundR.ttf PATHS /usr/share/fonts/truetype/nanum REQUIRED
          NO_DEFAULT_PATH)
find_file(PULO_FONT_NUMBER NanumSquareRoundB.ttf PATHS /usr/share/fonts/truetype/nanum REQUIRED
          NO_DEFAULT_PATH)
find_file(PULO_FONT_JA ipaexg.ttf PATHS /usr/share/fonts/opentype/ipaexfont-gothic
          /usr/share/fonts/truetype/ipaexfont-gothic REQUIRED NO_DEFAULT_PATH)
foreach(pair "GodoM.ttf|${PULO_FONT_TEXT}" "GodoB.ttf|${PULO_FONT_NUMBER}"
             "migu-1p-regular.ttf|${PULO_FONT_JA}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 src)
  add_custom_command(OUTPUT ${PULO_ASSET_DIR}/fonts/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${PULO_ASSET_DIR}/fonts/${name}
    DEPENDS ${src} COMMENT "Font ${name}" VERBATIM)
  list(APPEND _asset_outputs ${PULO_ASSET_DIR}/fonts/${name})
endforeach()

# Sound effects: synthesised as WAV, encoded to Ogg Vorbis by sox.
set(_sfx_tool ${CMAKE_SOURCE_DIR}/tools/audio/make_sfx.py)
foreach(name click fanfare)
  set(wav ${CMAKE_BINARY_DIR}/sounds/${name}.wav)
  set(ogg ${PULO_ASSET_DIR}/snds/${name}.ogg)
  add_custom_command(OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sounds ${PULO_ASSET_DIR}/snds
    COMMAND ${Python3_EXECUTABLE} ${_sfx_tool} ${name} ${wav}
    COMMAND ${SOX_PROGRAM} ${wav} -C 3 ${ogg}
    DEPENDS ${_sfx_tool} COMMENT "Sound ${name}.ogg" VERBATIM)
  list(APPEND _asset_outputs ${ogg})
endforeach()

# Background music: ten MIDI tracks, bgm01.mid .. bgm10.mid (index 0..9 in this order).
set(_bgm_tool ${CMAKE_SOURCE_DIR}/tools/audio/make_bgms.py)
set(_bgms)
foreach(i 01 02 03 04 05 06 07 08 09 10)
  list(APPEND _bgms ${PULO_ASSET_DIR}/bgms/bgm${i}.mid)
endforeach()
add_custom_command(OUTPUT ${_bgms}
  COMMAND ${Python3_EXECUTABLE} ${_bgm_tool} ${PULO_ASSET_DIR}/bgms
  DEPENDS ${_bgm_tool} COMMENT "Background music" VERBATIM)
list(APPEND _asset_outputs ${_bgms})

add_custom_target(assets_game DEPENDS ${_asset_outputs})
add_dependencies(assets_all assets_game)
