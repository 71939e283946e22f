# Fails when a file under SOURCE_DIR includes a header of a layer it may not use.
# Usage: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
#
# The one-way graph: util <- {platform, db, http}; {util, db, platform} <- services;
# {services, http, db, platform} <- api; api <- app <- main. A layer may use what it points
# at and everything below that.

set(allowed_util "")
set(allowed_platform util)
set(allowed_db util)
set(allowed_http util)
set(allowed_services util db platform)
set(allowed_api util db platform http services)
set(allowed_app util db platform http services api)
set(allowed_main util db platform http services api app)
set(layers util platform db http services api app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layering: SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations "")
foreach(file IN LISTS files)
  if(file MATCHES "^([a-z_]+)/")
    set(layer ${CMAKE_MATCH_1})
  else()
    set(layer main)
  endif()
  if(NOT DEFINED allowed_${layer})
    string(APPEND violations "\n  ${file}: folder '${layer}' is no layer")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([a-z_]+)/[^\"]*\"" header "${line}")
    set(target ${CMAKE_MATCH_1})
    if(target STREQUAL layer)
      continue()
    endif()
    list(FIND layers ${target} known)
    list(FIND allowed_${layer} ${target} permitted)
    if(known EQUAL -1 OR permitted EQUAL -1)
      string(APPEND violations "\n  ${file} (${layer}) includes ${header} (${target})")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(violations)
  message(FATAL_ERROR "layering: includes against the layer graph:${violations}")
endif()
message(STATUS "layering: ${count} files follow the layer graph")
