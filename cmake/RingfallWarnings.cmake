# Our own code builds with every warning on; third-party headers come in as
# system includes so their warnings stay theirs. Warnings are errors where the
# option is on: in every preset, which CI and developers use. A plain build on
# another compiler warns but still builds.
option(RINGFALL_WERROR "Treat compiler warnings as errors" OFF)
add_library(ringfall_warnings INTERFACE)
target_compile_options(ringfall_warnings INTERFACE -Wall -Wextra)
if(RINGFALL_WERROR)
  target_compile_options(ringfall_warnings INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives on coroutine frames and std::variant.
  target_compile_options(ringfall_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

# Adds a layer of the game as an object library built from every source in its folder.
# A program the browser build runs under Node.js (a test, a build tool) rather
# than ships: compiled at -O3 like the rest, linked at -O1, without the
# optimiser's whole-program passes (wasm-opt), in a second or two instead of
# most of a minute. Natively nothing changes.
function(ringfall_run_under_node target)
  if(EMSCRIPTEN)
    target_link_options(${target} PRIVATE -O1)
  endif()
endfunction()

function(ringfall_layer name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/backend/")
  # Each build takes its own crypto primitives, web transport and video decoder:
  # OpenSSL, libcurl and FFmpeg natively; mbedtls, the browser's fetch and no
  # video in the browser build.
  # The video decoders are libraries of their own (src/CMakeLists.txt): only a
  # program that can play a video loads FFmpeg.
  list(FILTER srcs EXCLUDE REGEX "/(VideoDecoder|NoVideoDecoder)\\.cpp$")
  if(EMSCRIPTEN)
    list(FILTER srcs EXCLUDE REGEX "/(OpenSslCrypto|CurlTransport)\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "/(MbedTlsCrypto|FetchTransport)\\.cpp$")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  set_property(GLOBAL APPEND PROPERTY RINGFALL_LAYERS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ringfall_warnings)
endfunction()
