# Third-party dependencies, all from Debian packages (tools/install-deps.sh).
if(EMSCRIPTEN)
  include(RingfallWebDeps)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(nlohmann_json 3 REQUIRED)
# Bullet's own CMake config ships relative paths; pkg-config is reliable.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# ALSA's own error lines are routed into the game's log where ALSA exists.
pkg_check_modules(ALSA QUIET IMPORTED_TARGET alsa)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# The studio tools draw their report charts with Cairo.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo fontconfig)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The video player and the build's clip maker: FFmpeg's libraries.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
if(RINGFALL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # A loopback web server for the network tests.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(RINGFALL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
