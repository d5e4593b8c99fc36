# The same sources give the same bytes, whoever builds them and wherever:
# no link time stamp in the PE headers, and no build or source folder in
# any string the compiler writes (file names of assertions and the like
# are kept relative to the source tree).
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
add_compile_options(
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/="
  "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
