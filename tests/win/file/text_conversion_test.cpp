// Text between encodings under the system's own conversion: what each
// entry point takes, and what it refuses rather than put another
// character in its place.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "file/text_conversion.hpp"

namespace vx {
namespace {

// "運" (U+904B): a trail byte that is a backslash's.
constexpr char kYun936[] = "\xDF\x5C";
constexpr char kYunUtf8[] = "\xE9\x81\x8B";

struct WideCase {
    const char* Name;
    std::string Text;
    TextEncoding From;
    std::optional<std::wstring> Expected;
};

TEST(TextConversion, WideFromTakesOnlyValidText) {
    const WideCase cases[] = {
        {"package text", kYun936, TextEncoding::Package, L"\u904B"},
        {"UTF-8", kYunUtf8, TextEncoding::Utf8, L"\u904B"},
        {"empty", "", TextEncoding::Package, L""},
        {"lead byte at the end", "a\x81", TextEncoding::Package, std::nullopt},
        {"broken UTF-8", "\xC3\x28", TextEncoding::Utf8, std::nullopt},
    };
    for (const WideCase& c : cases) EXPECT_EQ(WideFrom(c.Text, c.From), c.Expected) << c.Name;
}

struct NarrowCase {
    const char* Name;
    std::wstring Wide;
    TextEncoding To;
    std::optional<std::string> Expected;
};

TEST(TextConversion, NarrowFromRefusesWhatDoesNotComeBack) {
    const NarrowCase cases[] = {
        {"package text", L"\u904B", TextEncoding::Package, kYun936},
        {"UTF-8", L"\u904B", TextEncoding::Utf8, kYunUtf8},
        {"a lone surrogate", std::wstring(1, wchar_t(0xD800)), TextEncoding::Utf8, std::nullopt},
        {"Hangul, which 936 lacks", L"a\uD55C", TextEncoding::Package, std::nullopt},
        {"a question mark is itself", L"?", TextEncoding::Package, "?"},
    };
    for (const NarrowCase& c : cases) EXPECT_EQ(NarrowFrom(c.Wide, c.To), c.Expected) << c.Name;
}

TEST(TextConversion, ConvertTextGoesThroughBothSteps) {
    EXPECT_EQ(ConvertText(kYun936, TextEncoding::Utf8, TextEncoding::Package), kYunUtf8);
    EXPECT_EQ(ConvertText(kYunUtf8, TextEncoding::Package, TextEncoding::Utf8), kYun936);
    EXPECT_EQ(ConvertText("\xED\x95\x9C", TextEncoding::Package, TextEncoding::Utf8), std::nullopt);  // 한
}

TEST(TextConversion, ScreenTextShowsEvenBrokenText) {
    EXPECT_EQ(ScreenText(kYun936), L"\u904B");
    // A title whose last byte opens a character still shows its start.
    const std::wstring shown = ScreenText("ab\x81");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(0, 2), L"ab");
}

}  // namespace
}  // namespace vx
