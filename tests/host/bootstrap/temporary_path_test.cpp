#include <gtest/gtest.h>

#include <ostream>

#include "bootstrap/temporary_path.hpp"
#include "fakes.hpp"

namespace vx::testing {
namespace {

// A user folder named in Chinese ("李"), which code page 936 holds as C0 EE,
// and one named in Thai ("ทดสอบ"), which it cannot hold.
const std::u16string kChineseTemp = u"C:\\Users\\\u674E\\AppData\\Local\\Temp\\";
const std::string kChineseTempAnsi = "C:\\Users\\\xC0\xEE\\AppData\\Local\\Temp\\";
const std::u16string kThaiTemp = u"C:\\Users\\\u0E17\u0E14\u0E2A\u0E2D\u0E1A\\AppData\\Local\\Temp\\";
const std::u16string kThaiShortTemp = u"C:\\Users\\C2F1~1\\AppData\\Local\\Temp\\";

struct TempCase {
    const char* Name;
    std::u16string Temp;
    std::map<std::u16string, std::u16string> ShortForms;
    std::u16string WindowsDir;
    std::optional<std::string> Expected;
    bool AsksForShortForm;
};

void PrintTo(const TempCase& c, std::ostream* out) { *out << c.Name; }

const TempCase kTempCases[] = {
    {"AsciiRoundTrips", u"C:\\TEMP\\", {}, u"C:\\WINDOWS", "C:\\TEMP\\", false},
    {"CodePageHoldsEveryCharacter", kChineseTemp, {}, u"C:\\WINDOWS", kChineseTempAnsi, false},
    {"ShortFormTakenWhenTheLongOneDoesNotConvert",
     kThaiTemp, {{kThaiTemp, kThaiShortTemp}}, u"C:\\WINDOWS", "C:\\Users\\C2F1~1\\AppData\\Local\\Temp\\", true},
    // With short names switched off the system hands back the long form.
    {"ShortFormThatStillDoesNotConvertFallsBackToTheSystemFolder",
     kThaiTemp, {{kThaiTemp, kThaiTemp}}, u"C:\\WINDOWS", "C:\\WINDOWS\\Temp\\", true},
    {"NoShortFormFallsBackToTheSystemFolder", kThaiTemp, {}, u"D:\\WinNT\\", "D:\\WinNT\\Temp\\", true},
    {"NoWindowsDirectoryEitherIsNoTemporaryPath", kThaiTemp, {}, u"", std::nullopt, true},
    {"NoTemporaryPath", u"", {}, u"C:\\WINDOWS", std::nullopt, false},
    // A path the system gives whole, but too long for the working
    // directory and its files: the next choice is taken, as for a path the
    // code page cannot hold.
    {"LongestTemporaryPath", u"C:\\" + std::u16string(256, u'T'),
     {{u"C:\\" + std::u16string(256, u'T'), u"C:\\TTTTTT~1"}}, u"C:\\WINDOWS", "C:\\TTTTTT~1", true},
    // Room left for "~vx998.dir", its backslash and a 12-byte name, and
    // one byte short of it.
    {"TemporaryPathJustShortEnough", u"C:\\" + std::u16string(232, u'T') + u"\\", {}, u"C:\\WINDOWS",
     "C:\\" + std::string(232, 'T') + "\\", false},
    {"TemporaryPathOneByteTooLong", u"C:\\" + std::u16string(233, u'T') + u"\\", {}, u"C:\\WINDOWS",
     "C:\\WINDOWS\\Temp\\", true},
    // Its short form would fit, but the path the system gives decides.
    {"TemporaryPathOf260Characters", u"C:\\" + std::u16string(257, u'\u0E17'),
     {{u"C:\\" + std::u16string(257, u'\u0E17'), u"C:\\TTTTTT~1"}}, u"C:\\WINDOWS", std::nullopt, false},
};

class TemporaryFolderChoice : public ::testing::TestWithParam<TempCase> {};

TEST_P(TemporaryFolderChoice, IsAnAnsiPathThatNamesTheSameFolder) {
    const TempCase& c = GetParam();
    EventLog log;
    FakeFileSystem files{log};
    files.WideTemp = c.Temp;
    files.ShortForms = c.ShortForms;
    files.WindowsDir = c.WindowsDir;
    files.AnsiForms = {{kChineseTemp, kChineseTempAnsi}};
    EXPECT_EQ(TemporaryFolder(files, 12), c.Expected) << "with 12-byte names";
    EXPECT_EQ(!log.empty() && log.front() == "short path", c.AsksForShortForm);
}

INSTANTIATE_TEST_SUITE_P(Temp, TemporaryFolderChoice, ::testing::ValuesIn(kTempCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx::testing
