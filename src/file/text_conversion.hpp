#pragma once
// Text from one encoding to another: every conversion the programs make
// goes through here. On Windows through UTF-16 with the code page named
// (never the thread's or the console's), on POSIX through iconv. A text
// that is not valid in its encoding, or that holds a character the target
// lacks, gives nothing: never a look-alike or a default character in its
// place, which would name another file or show another title.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Utf8; Package, the package's code page (kPackageCodePage, file/code_page.hpp),
// in which its names and title and the programs' own texts are written;
// System, the ANSI code page Windows reads the A calls' paths in (Windows
// only).
enum class TextEncoding { Utf8, Package, System };

// text, valid in from, in to.
std::optional<std::string> ConvertText(std::string_view text, TextEncoding to, TextEncoding from);

#ifdef _WIN32
// text, valid in from, as UTF-16.
std::optional<std::wstring> WideFrom(std::string_view text, TextEncoding from);
// UTF-16 in to, when every character comes back the same from it (a lone
// surrogate, a character the code page lacks or folds into another does
// not).
std::optional<std::string> NarrowFrom(std::wstring_view wide, TextEncoding to);
// Package text as UTF-16 for the screen, where nothing is refused: a byte
// that is not valid there shows as the code page's default character.
std::wstring ScreenText(std::string_view text);
#endif

}  // namespace vx
