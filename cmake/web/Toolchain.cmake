# Cross-compiles the game for WebAssembly with the emscripten on PATH (Debian's
# package emscripten). Programs built with it run under Node.js: tests, tools and
# the command line; the browser build is web/.
find_program(RINGFALL_EMCC emcc)
if(NOT RINGFALL_EMCC)
  message(FATAL_ERROR "emcc not found: install Debian's emscripten (tools/setup.sh web does)")
endif()
get_filename_component(ringfall_emcc_real "${RINGFALL_EMCC}" REALPATH)
get_filename_component(ringfall_em_root "${ringfall_emcc_real}" DIRECTORY)

# Node.js 20 reads emscripten 3.1.6's wasm files with its own fetch unless told not to.
find_program(RINGFALL_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${RINGFALL_NODE};--no-experimental-fetch" CACHE STRING
  "Runs the programs built for the web")
include("${ringfall_em_root}/cmake/Modules/Platform/Emscripten.cmake")

# Linking runs emscripten's JavaScript optimizer, which needs Debian's acorn module;
# a Node.js from elsewhere does not look in Debian's module folder.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(ENV{NODE_PATH} /usr/share/nodejs)
