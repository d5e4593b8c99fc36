#pragma once
// Text conversions for the harness. Setup.exe holds its texts as
// code-page-936 bytes; windows give theirs back as UTF-16. Expected texts
// in the cases are written as narrow literals, which the compiler stores
// as code-page-936 bytes, and widened here for comparison.

#include <string>
#include <string_view>

namespace vx::e2e {

// Code-page-936 bytes to UTF-16 (independent of the system's ANSI page).
std::wstring FromCp936(std::string_view bytes);
// UTF-16 to UTF-8, for readable test output.
std::string ToUtf8(std::wstring_view text);
// An ASCII-only narrow text to UTF-16 (paths and switches in the cases).
std::wstring FromAscii(std::string_view text);
// Shows control characters (\r, \n) so that texts differing only in
// them can be told apart in a failure message.
std::string Printable(std::wstring_view text);
// The last Win32 error as a short sentence, for failure messages.
std::string LastErrorText(std::string_view what);

}  // namespace vx::e2e
