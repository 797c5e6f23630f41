# Configuration the game has built in. Each is a cache setting with its default value.
set(PULO_SERVER_URL "http://pulo.example.net" CACHE STRING "Base address of the maker's server (no trailing /)")
set(PULO_APP_URL "http://pulo.example.net" CACHE STRING "Built-in base address of the maker's web pages")
set(PULO_SOCIAL_URL "https://www.facebook.com/pulo.game" CACHE STRING "The product's social-network page")
set(PULO_APP_ID "net.example.pulo" CACHE STRING "Reverse-domain application id")
set(PULO_JAVA_PACKAGE "net/example/pulo" CACHE STRING "Package path of the app's Java classes")
set(PULO_PKG_SALT "q7Lm2ZrT9vXc4" CACHE STRING "13-character salt of the package-archive password")
set(PULO_ANALYTICS_ID "UA-00000000-1" CACHE STRING "Analytics tracking id")
set(PULO_ADMOB_BANNER_ID "ca-app-pub-0000000000000000/0000000001" CACHE STRING "Banner ad unit id")
set(PULO_ADMOB_FULLSCREEN_ID "ca-app-pub-0000000000000000/0000000002" CACHE STRING "Fullscreen ad unit id")
set(PULO_ADMOB_REWARDED_ID "ca-app-pub-0000000000000000/0000000003" CACHE STRING "Rewarded ad unit id")
set(PULO_VIDEO_GAME_ID "0000000" CACHE STRING "Video-ad network game id")
# One "package=achievement id" pair per package achievement, comma-separated.
set(PULO_ACHIEVEMENT_IDS "animals=CgkIpuloEAIQ000001,foods=CgkIpuloEAIQ000002,life=CgkIpuloEAIQ000003,rpg=CgkIpuloEAIQ000004,travels=CgkIpuloEAIQ000005,sf=CgkIpuloEAIQ000006,winter=CgkIpuloEAIQ000007,office=CgkIpuloEAIQ000008,home=CgkIpuloEAIQ000009,turkey=CgkIpuloEAIQ000010,quillfen_1=CgkIpuloEAIQ000011,quillfen_2=CgkIpuloEAIQ000012,quillfen_3=CgkIpuloEAIQ000013,quillfen_4=CgkIpuloEAIQ000014,quillfen_5=CgkIpuloEAIQ000015,quillfen_6=CgkIpuloEAIQ000016,kelpstrider=CgkIpuloEAIQ000017,fendal_1=CgkIpuloEAIQ000018,pkg_animals_1=CgkIpuloEAIQ000019,pkg_animals_2=CgkIpuloEAIQ000020,pkg_foods_1=CgkIpuloEAIQ000021,pkg_foods_2=CgkIpuloEAIQ000022,pkg_life_1=CgkIpuloEAIQ000023,pkg_life_2=CgkIpuloEAIQ000024,pkg_rpg_1=CgkIpuloEAIQ000025,pkg_rpg_2=CgkIpuloEAIQ000026,sf_1=CgkIpuloEAIQ000027,sf_2=CgkIpuloEAIQ000028,winter_1=CgkIpuloEAIQ000029,winter_2=CgkIpuloEAIQ000030,fairytales_1=CgkIpuloEAIQ000031,fairytales_2=CgkIpuloEAIQ000032,fairytales_3=CgkIpuloEAIQ000033,fairytales_4=CgkIpuloEAIQ000034,fairytales_5=CgkIpuloEAIQ000035,fairytales_6=CgkIpuloEAIQ000036,hknmacau=CgkIpuloEAIQ000037,farm_1=CgkIpuloEAIQ000038,spring_1=CgkIpuloEAIQ000039,spring_2=CgkIpuloEAIQ000040,summer_1=CgkIpuloEAIQ000041,fall_1=CgkIpuloEAIQ000042,fall_2=CgkIpuloEAIQ000043,worldfoods=CgkIpuloEAIQ000044,worlddesserts=CgkIpuloEAIQ000045,stationery_1=CgkIpuloEAIQ000046"
  CACHE STRING "Package achievements of the game service")

string(LENGTH "${PULO_PKG_SALT}" _salt_len)
if(NOT _salt_len EQUAL 13)
  message(FATAL_ERROR "PULO_PKG_SALT must be 13 characters")
endif()

# The settings reach the code through a generated header (see engine's include path).
string(REPLACE "/" "_" PULO_JNI_PACKAGE "${PULO_JAVA_PACKAGE}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
set(PULO_DEFINITIONS "")
