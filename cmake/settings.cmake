# Configuration the game has built in. Each is a cache setting with its default value.
set(PULO_SERVER_URL "http://pulo.example.net" CACHE STRING "Base address of the maker's server (no trailing /)")
set(PULO_APP_URL "http://pulo.example.net" CACHE STRING "Built-in base address of the maker's web pages")
set(PULO_APP_ID "net.example.pulo" CACHE STRING "Reverse-domain application id")
set(PULO_JAVA_PACKAGE "net/example/pulo" CACHE STRING "Package path of the app's Java classes")
set(PULO_PKG_SALT "q7Lm2ZrT9vXc4" CACHE STRING "13-character salt of the package-archive password")
set(PULO_ANALYTICS_ID "UA-00000000-1" CACHE STRING "Analytics tracking id")
set(PULO_ADMOB_BANNER_ID "ca-app-pub-0000000000000000/0000000001" CACHE STRING "Banner ad unit id")
set(PULO_ADMOB_FULLSCREEN_ID "ca-app-pub-0000000000000000/0000000002" CACHE STRING "Fullscreen ad unit id")
set(PULO_ADMOB_REWARDED_ID "ca-app-pub-0000000000000000/0000000003" CACHE STRING "Rewarded ad unit id")
set(PULO_VIDEO_GAME_ID "0000000" CACHE STRING "Video-ad network game id")

string(LENGTH "${PULO_PKG_SALT}" _salt_len)
if(NOT _salt_len EQUAL 13)
  message(FATAL_ERROR "PULO_PKG_SALT must be 13 characters")
endif()

# The settings reach the code through a generated header (see engine's include path).
string(REPLACE "/" "_" PULO_JNI_PACKAGE "${PULO_JAVA_PACKAGE}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
set(PULO_DEFINITIONS "")
