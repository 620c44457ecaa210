# Writes OUT, a header holding the game's build id: the version and a hash of
# every source and asset file, so that the id changes exactly when the game
# does. Run at every build; the header is rewritten only when the id changes.
#   cmake -DSRC=<source dir> -DOUT=<header> -DVERSION=<version> -P BuildId.cmake
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/src/*.h ${SRC}/src/*.cpp ${SRC}/src/*.in ${SRC}/assets/*)
list(SORT files)
set(all "")
foreach(f ${files})
  file(SHA256 ${SRC}/${f} h)
  string(APPEND all "${f} ${h}\n")
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING ${id} 0 16 id)
set(content "#pragma once\n// Made at build time from the sources and assets (cmake/BuildId.cmake).\nnamespace ringfall::build {\ninline constexpr const char* kBuildId = \"${VERSION}-${id}\";\n}  // namespace ringfall::build\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUT} "${content}")
endif()
