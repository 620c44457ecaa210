# The game's code in layers, one object library a folder (src/CMakeLists.txt
# lists them from the bottom up and says what each holds).
#
#   ringfall_layer(<target> <folder> [EXCLUDE <sub-folder>...])
#
# makes <target> from every source under src/<folder>, except those under the
# sub-folders named after EXCLUDE: libraries of their own, or the backends a
# build does not use. A folder without sources makes no target.
function(ringfall_layer name dir)
  cmake_parse_arguments(arg "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(sub ${arg_EXCLUDE})
    # No CONFIGURE_DEPENDS needed: the glob above already sees a file added here.
    file(GLOB_RECURSE left_out ${dir}/${sub}/*.cpp)
    if(left_out)
      list(REMOVE_ITEM srcs ${left_out})
    endif()
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  set_property(GLOBAL APPEND PROPERTY RINGFALL_LAYERS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ringfall_warnings)
endfunction()
