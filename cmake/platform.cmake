# The JVM check of the native entry points: Java classes of the app's package, compiled at build
# time, load the game's shared library and call its natives; a small helper library (linked
# against the game's library) puts the scripted game service under the SDK stand-in and reads back
# what it recorded.
find_package(Java 17 COMPONENTS Runtime Development)
if(Java_FOUND)
  string(REPLACE "/" "." PULO_JAVA_PACKAGE_DOTS "${PULO_JAVA_PACKAGE}")
  set(_jvm_src ${CMAKE_BINARY_DIR}/jvm/src/${PULO_JAVA_PACKAGE})
  set(_jvm_classes ${CMAKE_BINARY_DIR}/jvm/classes)
  set(_jvm_java)
  foreach(cls AppActivity Utils NativeCheck)
    configure_file(${CMAKE_SOURCE_DIR}/tests/platform/jvm/${cls}.java.in ${_jvm_src}/${cls}.java @ONLY)
    list(APPEND _jvm_java ${_jvm_src}/${cls}.java)
  endforeach()
  add_custom_command(
    OUTPUT ${_jvm_classes}/${PULO_JAVA_PACKAGE}/NativeCheck.class
    COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -d ${_jvm_classes} ${_jvm_java}
    DEPENDS ${_jvm_java}
    COMMENT "Compiling the JVM check classes")
  add_custom_target(jvm_check_classes ALL DEPENDS ${_jvm_classes}/${PULO_JAVA_PACKAGE}/NativeCheck.class)

  add_library(pulo_jvm_check SHARED ${CMAKE_SOURCE_DIR}/tests/platform/jvm/JvmCheck.cc
              ${CMAKE_SOURCE_DIR}/tests/support/LocalService.cpp)
  target_link_libraries(pulo_jvm_check PRIVATE pulo_native)
  target_include_directories(pulo_jvm_check PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated
                             ${JNI_INCLUDE_DIRS})
  add_dependencies(pulo_jvm_check jvm_check_classes)

  # A plain JVM cannot load sanitizer-built libraries, hence "nosan".
  add_test(NAME JvmNatives.EntryPointsAndJavaSide
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -cp ${_jvm_classes} ${PULO_JAVA_PACKAGE_DOTS}.NativeCheck
            $<TARGET_FILE:pulo_native> $<TARGET_FILE:pulo_jvm_check>)
  set_tests_properties(JvmNatives.EntryPointsAndJavaSide PROPERTIES
    LABELS "platform;nosan" TIMEOUT 120 PASS_REGULAR_EXPRESSION "JVM check passed")
else()
  message(WARNING "No JDK: the JVM check of the native entry points is not built")
endif()

# The desktop web view (WebKitGTK) is a library of its own: only the app and the web view's own
# test load WebKit; the game's library and the other suites keep the recording backend.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 x11 fontconfig)
file(GLOB_RECURSE _webkit_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/desktop/webkit/*.cpp)
get_target_property(_desktop_sources desktop_platform SOURCES)
list(REMOVE_ITEM _desktop_sources ${_webkit_sources})
set_property(TARGET desktop_platform PROPERTY SOURCES ${_desktop_sources})
add_library(desktop_webkit STATIC ${_webkit_sources})
target_link_libraries(desktop_webkit PUBLIC desktop_platform PkgConfig::WEBKIT)
# The app loads the same code as a module when it opens its first page (desktop/WebKitLoader.h),
# so WebKit and GTK stay out of its start-up. The module takes the engine from the app, which
# exports its own namespaces for it.
add_library(pulo_webkit MODULE ${_webkit_sources})
target_include_directories(pulo_webkit PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated ${JNI_INCLUDE_DIRS})
target_link_libraries(pulo_webkit PRIVATE PkgConfig::WEBKIT PkgConfig::SDL2)
target_compile_definitions(desktop_platform PRIVATE PULO_WEBKIT_MODULE="$<TARGET_FILE:pulo_webkit>")
target_link_options(pulo PRIVATE -Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/cmake/pulo-exports.list)
add_dependencies(pulo pulo_webkit)

# Its test drives real WebKit pages in an Xvfb display of its own against the loopback server. It
# needs the tests' support library, hence deferred until the tests folder is read.
function(pulo_add_webkit_test)
  include(GoogleTest)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/webkit/*.cpp)
  add_executable(test_webkit ${_srcs})
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
  target_link_libraries(test_webkit PRIVATE test_support desktop_webkit PkgConfig::XTST)
  add_dependencies(test_webkit assets_all)
  # It runs in the sanitizer build too: what GTK and WebKit keep for the life of the process is in
  # tests/lsan.supp. WebKit's own processes are not instrumented.
  gtest_discover_tests(test_webkit
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120 LABELS "webkit"
      ENVIRONMENT "WEBKIT_DISABLE_DMABUF_RENDERER=1;WEBKIT_DISABLE_COMPOSITING_MODE=1;SDL_AUDIODRIVER=dummy")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pulo_add_webkit_test)

include(${CMAKE_CURRENT_LIST_DIR}/site.cmake)
