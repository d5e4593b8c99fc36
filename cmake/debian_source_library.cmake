# A library the Windows trees build from a Debian source package that
# `./run deps` unpacks under build/ (the Linux build links Debian's own
# binary package instead). Its tree is found once and kept in a cache
# variable that a developer may point elsewhere.
#
# vx_debian_source_library(<target>
#   FOLDER <folder under build/ holding <name>-<version>/>
#   PATTERN <glob of the unpacked tree in that folder>
#   SOURCE_DIR_VAR <cache variable for the tree>
#   PROBE <a file the tree must hold>
#   MISSING <what it means when the tree is not there>
#   [REQUIRED]  (a missing tree stops the configure, else it warns)
#   SOURCES <files relative to the tree>...)
# Sets <target>_FOUND in the caller's scope.
function(vx_debian_source_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "REQUIRED" "FOLDER;PATTERN;SOURCE_DIR_VAR;PROBE;MISSING" "SOURCES")
  set(${target}_FOUND FALSE PARENT_SCOPE)
  file(GLOB candidates "${CMAKE_SOURCE_DIR}/build/${arg_FOLDER}/${arg_PATTERN}")
  set(${arg_SOURCE_DIR_VAR} "" CACHE PATH "the source tree of ${target}")
  if(NOT ${arg_SOURCE_DIR_VAR} AND candidates)
    list(GET candidates 0 first)
    set(${arg_SOURCE_DIR_VAR} "${first}" CACHE PATH "" FORCE)
  endif()
  set(dir "${${arg_SOURCE_DIR_VAR}}")
  if(NOT EXISTS "${dir}/${arg_PROBE}")
    if(arg_REQUIRED)
      message(FATAL_ERROR "${arg_MISSING}")
    endif()
    message(WARNING "${arg_MISSING}")
    return()
  endif()
  list(TRANSFORM arg_SOURCES PREPEND "${dir}/")
  add_library(${target} STATIC ${arg_SOURCES})
  set(${target}_FOUND TRUE PARENT_SCOPE)
endfunction()
