// Letter case as Windows compares file names, off Windows: the table's
// runs (every character, every other one), the characters code page 936
// holds in both cases, and what must stay as it is.

#include <gtest/gtest.h>

#include <string>

#include "file/name_case.hpp"

namespace vx {
namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

TEST(NameCase, UpperCasesAsWindowsNamesDo) {
    const struct {
        const char8_t* Name;
        const char8_t* Upper;
    } cases[] = {
        {u8"readme.txt", u8"README.TXT"},
        {u8"ωmega.txt", u8"ΩMEGA.TXT"},                  // Greek, in code page 936
        {u8"ёлка.txt", u8"ЁЛКА.TXT"},                    // Cyrillic, ё apart from the run
        {u8"ⅳ.txt", u8"Ⅳ.TXT"},                          // Roman numerals
        {u8"ｚｉｐ.txt", u8"ＺＩＰ.TXT"},                // full-width Latin
        {u8"āǎ.txt", u8"ĀǍ.TXT"},                        // runs of every other character
        {u8"ĀĂ", u8"ĀĂ"},                                // their capitals stay
        {u8"straße", u8"STRAßE"},                        // no one-character capital
        {u8"中文说明", u8"中文说明"},
        {u8"ᾳ", u8"ᾼ"},                                  // the simple mapping, one for one
        {u8"\U00010428", u8"\U00010428"},                // beyond the BMP Windows changes nothing
    };
    for (const auto& c : cases) EXPECT_EQ(UpperCasedAsFileName(Utf8(c.Name)), Utf8(c.Upper)) << Utf8(c.Name);
    // Bytes that are not UTF-8 are kept, and the text around them is read on.
    EXPECT_EQ(UpperCasedAsFileName("a\xFF" "b\xC3"), "A\xFF" "B\xC3");
}

TEST(NameCase, UnitsWithoutACapitalStay) {
    // Capitals, digits, a sharp s, a Chinese character, a surrogate, and the
    // letters that are variants of others: final sigma, long s, dotless i,
    // the micro sign and a title-case digraph.
    for (const char16_t unit : {u'A', u'0', u'_', u'\u00DF', u'\u4E2D', char16_t{0xD801}, u'\uFFFF', u'\u0100',
                                u'\u2160', u'\u03C2', u'\u017F', u'\u0131', u'\u00B5', u'\u01C5'})
        EXPECT_EQ(PortableUpperCase(unit), unit) << static_cast<unsigned>(unit);
    EXPECT_EQ(PortableUpperCase(u'\u03C9'), u'\u03A9');
    EXPECT_EQ(PortableUpperCase(u'\uFF5A'), u'\uFF3A');
}

}  // namespace
}  // namespace vx
