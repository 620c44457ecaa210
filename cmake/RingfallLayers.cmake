# The game's code in layers, one object library a folder (src/CMakeLists.txt
# lists them from the bottom up and says what each holds).

# Adds a layer of the game as an object library built from every source in its folder.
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
