# vxpack compresses with libdeflate, and the package core sums with its
# Adler-32: both take the target vx_libdeflate, defined here or not at all.
# The Linux build links Debian's libdeflate-dev where it is installed, its
# static archive (so that the vxpack a publisher downloads needs no
# libdeflate of its own) or, without one, the shared library; the
# Windows trees build the same release from Debian's source package
# (fetched by `./run deps` into build/libdeflate-src), so that the same
# input gives the same package byte for byte on Linux and Windows. Only
# what a zlib stream needs: the compressor and Adler-32.
if(NOT WIN32)
  find_path(VX_LIBDEFLATE_INCLUDE_DIR libdeflate.h)
  find_library(VX_LIBDEFLATE_ARCHIVE NAMES libdeflate.a deflate)
  if(VX_LIBDEFLATE_INCLUDE_DIR AND VX_LIBDEFLATE_ARCHIVE)
    add_library(vx_libdeflate UNKNOWN IMPORTED)
    set_target_properties(vx_libdeflate PROPERTIES
      IMPORTED_LOCATION "${VX_LIBDEFLATE_ARCHIVE}"
      INTERFACE_INCLUDE_DIRECTORIES "${VX_LIBDEFLATE_INCLUDE_DIR}")
    message(STATUS "libdeflate: ${VX_LIBDEFLATE_ARCHIVE}")
  endif()
  return()
endif()

include(cmake/debian_source_library.cmake)
vx_debian_source_library(vx_libdeflate REQUIRED
  FOLDER libdeflate-src
  PATTERN "libdeflate-*"
  SOURCE_DIR_VAR VX_LIBDEFLATE_SOURCE_DIR
  PROBE lib/deflate_compress.c
  MISSING "libdeflate's sources not found in build/libdeflate-src (run ./run deps): vxpack.exe would make other packages than the Linux build"
  SOURCES lib/adler32.c lib/deflate_compress.c lib/utils.c lib/x86/cpu_features.c lib/zlib_compress.c)
# Compression speed is what the publisher waits for: optimised for it,
# whatever the tree's size-first build type.
target_compile_options(vx_libdeflate PRIVATE -O2)
target_include_directories(vx_libdeflate PUBLIC "${VX_LIBDEFLATE_SOURCE_DIR}")
message(STATUS "vxpack: libdeflate from ${VX_LIBDEFLATE_SOURCE_DIR}")
