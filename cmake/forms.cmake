# Form resources: each form text is compiled at build time by vxformc into
# the compact form that the programs read. vxformc runs on the build
# machine, so the Windows trees build it with the build machine's own
# compiler.
set(vx_formc_sources
  "${CMAKE_SOURCE_DIR}/src/window/form_compiler.cpp"
  "${CMAKE_SOURCE_DIR}/src/window/errors.cpp"
  "${CMAKE_SOURCE_DIR}/src/window/form_binary_writer.cpp"
  "${CMAKE_SOURCE_DIR}/src/window/form_text.cpp"
  "${CMAKE_SOURCE_DIR}/src/window/form_value.cpp")
file(GLOB vx_formc_headers "${CMAKE_SOURCE_DIR}/src/window/form_*.hpp" "${CMAKE_SOURCE_DIR}/src/window/errors.hpp"
     "${CMAKE_SOURCE_DIR}/src/file/failure.hpp")
set(VX_FORMC "${CMAKE_BINARY_DIR}/vxformc")
find_program(VX_BUILD_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(OUTPUT "${VX_FORMC}"
  COMMAND "${VX_BUILD_CXX}" -std=c++20 -O1 "-I${CMAKE_SOURCE_DIR}/src" ${vx_formc_sources} -o "${VX_FORMC}"
  DEPENDS ${vx_formc_sources} ${vx_formc_headers}
  COMMENT "Building the form compiler for the build machine"
  VERBATIM)
add_custom_target(vx_formc DEPENDS "${VX_FORMC}")

# vx_compile_forms(NAME FORMS text... FOR target...): compiles each form
# text X.txt into X.vxf in the current binary folder, in a target NAME
# that the object libraries of the resource scripts naming them wait for;
# the scripts find them through those targets' include folders.
function(vx_compile_forms name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FORMS;FOR")
  set(outputs)
  foreach(text IN LISTS arg_FORMS)
    get_filename_component(form "${text}" NAME_WE)
    get_filename_component(text "${text}" ABSOLUTE)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${form}.vxf")
    add_custom_command(OUTPUT "${output}"
      COMMAND "${VX_FORMC}" "${text}" "${output}"
      DEPENDS "${text}" "${VX_FORMC}" vx_formc
      COMMENT "Compiling the form ${form}"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  add_custom_target(${name} DEPENDS ${outputs})
  foreach(target IN LISTS arg_FOR)
    add_dependencies(${target} ${name})
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
    get_target_property(sources ${target} SOURCES)
    set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${outputs})
  endforeach()
endfunction()
