#pragma once
// Letter case as Windows sees it in file names: two names are one file
// when their UTF-16 units are equal once each is upper-cased on its own,
// one unit for one (the simple mapping: "ß" stays, "ω" and "Ω" are one,
// and so are "ｚ" and "Ｚ"), and only where the capital's own small letter
// is the same unit again (final sigma "ς", long s "ſ" and dotless "ı" are
// names of their own, not "Σ", "S" and "I"). On Windows the system's own table decides
// (SystemUpperCase); elsewhere a table of Unicode's simple mapping that
// agrees with it over the Basic Multilingual Plane, which holds every
// character of code page 936.

#include <string>
#include <string_view>

namespace vx {

// The simple upper case of one UTF-16 unit; a unit without one (a digit,
// a Chinese character, a surrogate) is returned as it is.
char16_t PortableUpperCase(char16_t unit);

// utf8 with every character that Windows upper-cases in names
// upper-cased, so that names Windows takes for one file come out equal.
// Characters beyond the BMP and bytes that are not UTF-8 stay as they are.
std::string UpperCasedAsFileName(std::string_view utf8);

}  // namespace vx
