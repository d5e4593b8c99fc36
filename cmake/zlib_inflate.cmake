# Setup.exe needs only zlib's inflate half. The Windows trees build it from
# zlib's own sources (fetched by `./run deps` into build/zlib-src) for size:
# -Os, no gzip wrapper (the package streams are zlib streams; the gzip
# header would bring the CRC-32 tables along), one section per function so
# that the parts never called fall away at link time. No exception ever
# passes through zlib (its allocation hooks do not throw, and our callbacks
# run between its calls), so the i686 build carries no unwind tables for
# it. The full static zlib still follows in the link for whoever compresses.
if(NOT WIN32)
  return()
endif()

file(GLOB vx_zlib_dirs "${CMAKE_SOURCE_DIR}/build/zlib-src/zlib-*")
set(VX_ZLIB_SOURCE_DIR "" CACHE PATH "zlib's source tree, for the small inflater of Setup.exe")
if(NOT VX_ZLIB_SOURCE_DIR AND vx_zlib_dirs)
  list(GET vx_zlib_dirs 0 vx_zlib_dir)
  set(VX_ZLIB_SOURCE_DIR "${vx_zlib_dir}" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS "${VX_ZLIB_SOURCE_DIR}/inflate.c")
  message(WARNING "zlib sources not found (run ./run deps): Setup.exe links the whole static zlib")
  return()
endif()

add_library(vx_zlib_inflate STATIC
  "${VX_ZLIB_SOURCE_DIR}/adler32.c"
  "${VX_ZLIB_SOURCE_DIR}/inffast.c"
  "${VX_ZLIB_SOURCE_DIR}/inflate.c"
  "${VX_ZLIB_SOURCE_DIR}/inftrees.c"
  "${VX_ZLIB_SOURCE_DIR}/zutil.c")
target_compile_definitions(vx_zlib_inflate PRIVATE NO_GZIP)
target_compile_options(vx_zlib_inflate PRIVATE -Os -ffunction-sections -fdata-sections)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  target_compile_options(vx_zlib_inflate PRIVATE -fno-asynchronous-unwind-tables)
endif()
target_include_directories(vx_zlib_inflate PRIVATE "${VX_ZLIB_SOURCE_DIR}")
message(STATUS "Setup.exe: zlib's inflate half from ${VX_ZLIB_SOURCE_DIR}")
