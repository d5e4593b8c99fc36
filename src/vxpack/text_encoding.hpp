#pragma once
// Package texts are code page 936; the tool's terminal and file names are
// UTF-8 on POSIX and already the ANSI code page on Windows.

#include <optional>
#include <string>
#include <string_view>

namespace vx::tool {

// The text in code page 936, or nothing when it has a character that the
// code page cannot hold.
std::optional<std::string> ToPackageText(std::string_view local);
// The code-page-936 text in the local encoding, or nothing when it is not
// valid code-page-936 text.
std::optional<std::string> FromPackageText(std::string_view packaged);
// For display only: FromPackageText, or the bytes with the ones outside
// ASCII written as \xNN.
std::string Displayable(std::string_view packaged);

}  // namespace vx::tool
