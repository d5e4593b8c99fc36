# vxpack compresses with libdeflate. The Linux build links Debian's
# libdeflate-dev; the Windows trees build the same release from Debian's
# source package (fetched by `./run deps` into build/libdeflate-src), so
# that the same input gives the same package byte for byte on Linux and
# Windows. Only what a zlib stream needs: the compressor and Adler-32.
if(NOT WIN32)
  return()
endif()

file(GLOB vx_libdeflate_dirs "${CMAKE_SOURCE_DIR}/build/libdeflate-src/libdeflate-*")
set(VX_LIBDEFLATE_SOURCE_DIR "" CACHE PATH "libdeflate's source tree, for vxpack.exe's compressor")
if(NOT VX_LIBDEFLATE_SOURCE_DIR AND vx_libdeflate_dirs)
  list(GET vx_libdeflate_dirs 0 vx_libdeflate_dir)
  set(VX_LIBDEFLATE_SOURCE_DIR "${vx_libdeflate_dir}" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS "${VX_LIBDEFLATE_SOURCE_DIR}/lib/deflate_compress.c")
  message(FATAL_ERROR "libdeflate's sources not found in build/libdeflate-src (run ./run deps): "
                      "vxpack.exe would make other packages than the Linux build")
endif()

add_library(vx_libdeflate STATIC
  "${VX_LIBDEFLATE_SOURCE_DIR}/lib/adler32.c"
  "${VX_LIBDEFLATE_SOURCE_DIR}/lib/deflate_compress.c"
  "${VX_LIBDEFLATE_SOURCE_DIR}/lib/utils.c"
  "${VX_LIBDEFLATE_SOURCE_DIR}/lib/x86/cpu_features.c"
  "${VX_LIBDEFLATE_SOURCE_DIR}/lib/zlib_compress.c")
# Compression speed is what the publisher waits for: optimised for it,
# whatever the tree's size-first build type.
target_compile_options(vx_libdeflate PRIVATE -O2)
target_include_directories(vx_libdeflate PUBLIC "${VX_LIBDEFLATE_SOURCE_DIR}")
message(STATUS "vxpack: libdeflate from ${VX_LIBDEFLATE_SOURCE_DIR}")
