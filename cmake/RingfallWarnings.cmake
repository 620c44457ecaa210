# Our own code builds with warnings as errors; third-party headers come in as
# system includes so their warnings stay theirs.
add_library(ringfall_warnings INTERFACE)
target_compile_options(ringfall_warnings INTERFACE -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives on coroutine frames and std::variant.
  target_compile_options(ringfall_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

# Adds a layer of the game as an object library built from every source in its folder.
function(ringfall_layer name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/backend/")
  # Each build takes its own primitives: OpenSSL natively, mbedtls in the browser.
  if(EMSCRIPTEN)
    list(FILTER srcs EXCLUDE REGEX "/OpenSslCrypto\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "/MbedTlsCrypto\\.cpp$")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  set_property(GLOBAL APPEND PROPERTY RINGFALL_LAYERS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ringfall_warnings)
endfunction()
