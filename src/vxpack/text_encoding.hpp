#pragma once
// Package texts are code page 936; the tool's own texts, its command line
// and its file names are UTF-8 everywhere. On Windows the conversion goes
// through UTF-16 with code page 936 named explicitly, never through the
// system's ANSI code page, so that a name is the same whatever the system.

#include <filesystem>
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
// For display only: FromPackageText made Printable, or the bytes with the
// ones outside printable ASCII written as \xNN.
std::string Displayable(std::string_view packaged);

// Where the first byte lies that does not belong to valid UTF-8 text, or
// npos when it is all valid.
std::size_t InvalidUtf8At(std::string_view text);
// UTF-8 text made safe for a terminal: control characters (ESC above all,
// which would start a terminal command) and the characters that reverse
// the direction of what follows are written as \xNN or \uNNNN, and so is
// every byte that is not part of valid UTF-8. Printable text is returned
// as it is.
std::string Printable(std::string_view text);
// The path that a UTF-8 text names, and a path's UTF-8 text. Every path
// handed to std::filesystem goes through these: on Windows its narrow
// strings are not read as UTF-8.
std::filesystem::path PathOf(std::string_view utf8);
std::string Utf8Of(const std::filesystem::path& path);

}  // namespace vx::tool
