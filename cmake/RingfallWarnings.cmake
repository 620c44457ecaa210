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

# A program the browser build runs under Node.js (a test, a build tool) rather
# than ships: compiled at -O3 like the rest, linked at -O1, without the
# optimiser's whole-program passes (wasm-opt), in a second or two instead of
# most of a minute. Natively nothing changes.
function(ringfall_run_under_node target)
  if(EMSCRIPTEN)
    target_link_options(${target} PRIVATE -O1)
  endif()
endfunction()
