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

include(cmake/debian_source_library.cmake)
vx_debian_source_library(vx_zlib_inflate
  FOLDER zlib-src
  PATTERN "zlib-*"
  SOURCE_DIR_VAR VX_ZLIB_SOURCE_DIR
  PROBE inflate.c
  MISSING "zlib sources not found (run ./run deps): Setup.exe links the whole static zlib"
  SOURCES adler32.c inffast.c inflate.c inftrees.c zutil.c)
if(NOT vx_zlib_inflate_FOUND)
  return()
endif()
target_compile_definitions(vx_zlib_inflate PRIVATE NO_GZIP)
target_compile_options(vx_zlib_inflate PRIVATE -Os -ffunction-sections -fdata-sections)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  target_compile_options(vx_zlib_inflate PRIVATE -fno-asynchronous-unwind-tables)
endif()
target_include_directories(vx_zlib_inflate PRIVATE "${VX_ZLIB_SOURCE_DIR}")
message(STATUS "Setup.exe: zlib's inflate half from ${VX_ZLIB_SOURCE_DIR}")
