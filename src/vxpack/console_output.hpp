#pragma once
// The tool's text out: UTF-8 to a pipe or a file everywhere. A Windows
// console takes the text as UTF-16 (WriteConsoleW), so that names show
// right whatever its code page.

#include <cstdio>
#include <string_view>

// The C++ runtime of mingw formats as the C standard says (%zu included).
#ifdef __MINGW32__
#define VX_PRINTF_FORMAT gnu_printf
#else
#define VX_PRINTF_FORMAT printf
#endif

namespace vx::tool {

void Print(std::FILE* stream, std::string_view utf8);
void Printf(std::FILE* stream, const char* format, ...) __attribute__((format(VX_PRINTF_FORMAT, 2, 3)));

}  // namespace vx::tool
