#pragma once
// What create and test say of a name that the package format takes but
// Setup.exe refuses on some Windows systems: read in another ANSI code
// page, the bytes of one character of code page 936 may fall apart into a
// character and a backslash, or end inside a character.

#include <string>
#include <string_view>

namespace vx::tool {

// "Setup.exe refuses this name on Windows of code pages 874, 932,
// 1250-1258: as the system reads it, the name holds a path separator",
// each reason with the pages it holds for; empty when every ANSI code page
// of Windows takes the package name (code page 936).
std::string CodePageWarning(std::string_view packaged);

}  // namespace vx::tool
