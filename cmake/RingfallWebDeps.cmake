# Third-party libraries of the browser build: built for WebAssembly from Debian's
# source packages by tools/web/build-web-deps.sh into RINGFALL_WEB_SYSROOT, plus
# emscripten's own OpenAL and OpenGL ES. The imported targets carry the names of
# the native ones (RingfallDeps.cmake), so the game's CMake lists serve both builds.
set(RINGFALL_WEB_SYSROOT "${PROJECT_SOURCE_DIR}/build/web-deps/sysroot" CACHE PATH
  "Libraries built for the web (tools/web/build-web-deps.sh)")
set(web_sysroot "${RINGFALL_WEB_SYSROOT}")
if(NOT EXISTS "${web_sysroot}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${web_sysroot}: run tools/web/build-web-deps.sh first")
endif()
set(web_shims "${PROJECT_SOURCE_DIR}/cmake/web/include")
# The small headers that stand in for what emscripten lacks (<coroutine>, libepoxy's
# header, OpenAL Soft's extension names) come before the system's own.
include_directories(BEFORE SYSTEM ${web_shims})

# Exceptions are on (the game catches them on damaged saves), as WebAssembly's own.
add_compile_options(-fwasm-exceptions)
# Coroutines come from std::experimental there (cmake/web/include/coroutine); the
# compiler's notice that LLVM 15 moves them is no fault of ours.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# Programs run under Node.js see the real file system; the browser build (marked
# with the RINGFALL_BROWSER property) keeps its own.
add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:RINGFALL_BROWSER>>>:-sNODERAWFS=1;-sEXIT_RUNTIME=1>")

function(ringfall_web_library name)
  cmake_parse_arguments(arg "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(lib ${arg_LIBS})
    list(APPEND files "${web_sysroot}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}"
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}" INTERFACE_LINK_OPTIONS "${arg_OPTIONS}")
endfunction()

# No threads in the browser build: the game runs on the page's main thread.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Header-only libraries, taken from the host's Debian packages one folder at a
# time (never the whole of /usr/include, which is the host's C library).
set(web_headers "${CMAKE_BINARY_DIR}/web-headers")
foreach(dir nlohmann stb)
  if(EXISTS /usr/include/${dir})
    file(COPY /usr/include/${dir} DESTINATION ${web_headers})
  endif()
endforeach()
ringfall_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_headers})

ringfall_web_library(OpenSSL::Crypto LIBS mbedcrypto INCLUDES ${web_sysroot}/include)
ringfall_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath
  INCLUDES ${web_sysroot}/include/bullet)
set(BULLET_INCLUDE_DIRS ${web_sysroot}/include/bullet)
ringfall_web_library(PkgConfig::OPENAL INCLUDES ${web_shims} OPTIONS -lopenal)
ringfall_web_library(PkgConfig::CURL OPTIONS -sFETCH=1)
ringfall_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES ${web_sysroot}/include ${web_headers})
ringfall_web_library(PkgConfig::SDL2TTF LIBS SDL2_ttf freetype INCLUDES ${web_sysroot}/include)
ringfall_web_library(PkgConfig::EPOXY INCLUDES ${web_shims}
  OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1)
# No FFmpeg in the browser: the video decoder there is platform/video/none/NoVideoDecoder.cpp.
ringfall_web_library(PkgConfig::FFMPEG)
# Neither Cairo (report charts) nor a loopback web server (the network tests) in the browser.
ringfall_web_library(PkgConfig::CAIRO)
if(RINGFALL_BUILD_TESTS)
  ringfall_web_library(PkgConfig::HTTPLIB)
  ringfall_web_library(GTest::gtest LIBS gtest INCLUDES ${web_sysroot}/include)
  ringfall_web_library(GTest::gmock LIBS gmock INCLUDES ${web_sysroot}/include)
endif()
