/*
 * Checks the path helpers against paths in double-byte code pages, where a trail byte can equal
 * the backslash. Each case in the table gives a path with its expected directory part, whether it
 * ends in a separator, and its closed form. The parameterized test derives the rest from those
 * fields: the name part, the path without its closing separator, and `JoinPath`'s result. A closed
 * form of `nullptr` means both closing and joining must throw `BrokenPathError`. A separate test
 * covers '/' as the separator.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "file/path.hpp"

namespace vx {
namespace {

struct PathCase {
    const char* Name;
    // The code page whose lead and trail bytes decide where characters begin.
    const CodePage* Page;
    std::string Path;
    std::string Directory;  // up to and including the last separator
    // True only when the path's last character is itself a separator, not a trail byte with the
    // separator's value.
    bool EndsWithSeparator;
    // With one closing separator; nullptr: the path ends inside a
    // double-byte character, which a separator would complete.
    const char* Closed;
};

// Failures print only the case's name.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.Name; }

// "運" is DF 5C in code page 936, "功" A5 5C in 950, "ソ" 83 5C in 932;
// in 932 A5 is a character of its own (a half-width katakana), so A5 5C
// is that character and a backslash there.
const PathCase kPathCases[] = {
    {"Cp936TrailAtTheEnd", &kCodePage936, "C:\\\xDF\x5C", "C:\\", false, "C:\\\xDF\x5C\\"},
    {"Cp936TrailInTheMiddle", &kCodePage936, "C:\\\xDF\x5C\\\xDF\x5C" "Setup.exe", "C:\\\xDF\x5C\\", false,
     "C:\\\xDF\x5C\\\xDF\x5C" "Setup.exe\\"},
    {"Cp936TrailBeforeTheClosingSeparator", &kCodePage936, "C:\\a\xDF\x5C\\", "C:\\a\xDF\x5C\\", true,
     "C:\\a\xDF\x5C\\"},
    {"Cp936LoneLeadByteAtTheEnd", &kCodePage936, "C:\\\xDF\x5C" "a\xDF", "C:\\", false, nullptr},
    {"Cp936Ascii", &kCodePage936, "C:\\Temp", "C:\\", false, "C:\\Temp\\"},
    {"Cp950TrailAtTheEnd", &kCodePage950, "D:\\\xA5\x5C", "D:\\", false, "D:\\\xA5\x5C\\"},
    {"Cp950TrailInTheMiddle", &kCodePage950, "D:\\\xA5\x5C\\\xB3\x5Cx.exe", "D:\\\xA5\x5C\\", false,
     "D:\\\xA5\x5C\\\xB3\x5Cx.exe\\"},
    {"Cp950LoneLeadByteAtTheEnd", &kCodePage950, "D:\\x\\\xA5\x5Cy\xA5", "D:\\x\\", false, nullptr},
    {"Cp950Ascii", &kCodePage950, "D:\\Temp\\", "D:\\Temp\\", true, "D:\\Temp\\"},
    {"Cp932TrailAtTheEnd", &kCodePage932, "E:\\\x83\x5C", "E:\\", false, "E:\\\x83\x5C\\"},
    {"Cp932TrailInTheMiddle", &kCodePage932, "E:\\\x83\x5C\\a\x83\x5C" "b", "E:\\\x83\x5C\\", false,
     "E:\\\x83\x5C\\a\x83\x5C" "b\\"},
    {"Cp932LoneLeadByteAtTheEnd", &kCodePage932, "E:\\\x83\x5C" "a\xE0", "E:\\", false, nullptr},
    {"Cp932SingleByteBeforeABackslash", &kCodePage932, "E:\\\xA5\x5C", "E:\\\xA5\x5C", true, "E:\\\xA5\x5C"},
    {"Cp932Ascii", &kCodePage932, "E:\\Temp", "E:\\", false, "E:\\Temp\\"},
    {"Cp1252TrailByteIsABackslash", &kCodePage1252, "C:\\\xDF\x5C", "C:\\\xDF\x5C", true, "C:\\\xDF\x5C"},
    {"NoSeparator", &kCodePage936, "Setup.exe", "", false, "Setup.exe\\"},
    {"Empty", &kCodePage936, "", "", false, "\\"},
};

class PathText : public testing::TestWithParam<PathCase> {};

// The helpers must agree with one another. For "C:\\Temp", the directory is "C:\\", so the name
// part is "Temp", and the closed form "C:\\Temp\\" joins with "f" as "C:\\Temp\\f".
TEST_P(PathText, IsCutAndClosedAtCharacters) {
    const PathCase& c = GetParam();
    EXPECT_EQ(DirectoryPart(c.Path, *c.Page), c.Directory);
    EXPECT_EQ(NamePart(c.Path, *c.Page), c.Path.substr(c.Directory.size()));
    EXPECT_EQ(EndsWithSeparator(c.Path, *c.Page), c.EndsWithSeparator);
    // Exactly one byte is dropped when the path ends in a separator: "D:\\Temp\\" becomes
    // "D:\\Temp". Any other path comes back unchanged.
    EXPECT_EQ(WithoutClosingSeparator(c.Path, *c.Page),
              c.EndsWithSeparator ? c.Path.substr(0, c.Path.size() - 1) : c.Path);
    if (c.Closed == nullptr) {
        EXPECT_THROW(WithClosingSeparator(c.Path, *c.Page), BrokenPathError);
        EXPECT_THROW(JoinPath(c.Path, "f", *c.Page), BrokenPathError);
    } else {
        EXPECT_EQ(WithClosingSeparator(c.Path, *c.Page), c.Closed);
        // Joining adds a separator only where the closed form needed one, so a path that already
        // ends in a separator is joined directly.
        EXPECT_EQ(JoinPath(c.Path, "f", *c.Page), std::string(c.Closed) + "f");
        // Every closed form must itself count as ending in a separator.
        EXPECT_TRUE(EndsWithSeparator(c.Closed, *c.Page));
    }
}

// Test names come from each case's `Name`, so names must stay unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(CodePages, PathText, testing::ValuesIn(kPathCases),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(PathText, PosixPathsJoinAtTheirOwnSeparator) {
    // The last argument sets the separator. With '/', a backslash is an ordinary byte, so
    // "/a\\b/c" splits after the second slash.
    EXPECT_EQ(JoinPath("/tmp/x", "f", kCodePage1252, '/'), "/tmp/x/f");
    EXPECT_EQ(JoinPath("/tmp/\xE4\xB8\xAD/", "f", kCodePage1252, '/'), "/tmp/\xE4\xB8\xAD/f");
    EXPECT_EQ(DirectoryPart("/a\\b/c", kCodePage1252, '/'), "/a\\b/");
}

}  // namespace
}  // namespace vx
