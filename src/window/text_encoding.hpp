#pragma once
// The program holds its texts as code-page-936 bytes; the screen gets them
// through the Unicode APIs so they read right whatever the system's ANSI
// code page is.

#include <string>
#include <string_view>

namespace vx::window {

// Code page 936 bytes to UTF-16 (MultiByteToWideChar(936, ...)).
std::wstring WideFromCp936(std::string_view text);

// UTF-16 to code page 936 bytes.
std::string Cp936FromWide(std::wstring_view text);

}  // namespace vx::window
