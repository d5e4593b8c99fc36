// The launcher's Win32 half: which refusals of a start are tried again,
// and the lengths of command line and current directory a start takes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "setup/seams_win32.hpp"

namespace vx {
namespace {

// A program file held by an on-access scanner refuses the start with one
// of three codes: those are tried again, any other fails at once.
struct RefusalCase {
    const char* Name;
    std::uint32_t Error;
    StartOutcome Outcome;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.Name; }

const RefusalCase kRefusalCases[] = {
    {"SharingViolation", 32, StartOutcome::ProgramHeld},
    {"LockViolation", 33, StartOutcome::ProgramHeld},
    {"AccessDenied", 5, StartOutcome::ProgramHeld},
    {"FileNotFound", 2, StartOutcome::Refused},
    {"PathNotFound", 3, StartOutcome::Refused},
    {"BadImage", 193, StartOutcome::Refused},
    {"FileNameTooLong", 206, StartOutcome::Refused},
    {"InvalidParameter", 87, StartOutcome::Refused},
};

class RefusedStart : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedStart, IsRetriedOnlyWhileTheProgramIsHeld) {
    EXPECT_EQ(RefusedStartOutcome(GetParam().Error), GetParam().Outcome);
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedStart, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A program held open without read sharing, as a scanner holds it, is a
// held start, not a refusal.
TEST(ProgramStart, ProgramOpenWithoutSharingIsHeld) {
    char system[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);
    char temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string copy = std::string(temp) + "vxheld" + std::to_string(GetCurrentProcessId()) + ".exe";
    ASSERT_TRUE(CopyFileA((std::string(system) + "\\cmd.exe").c_str(), copy.c_str(), FALSE));
    {
        const OwnedHandle scanner(CreateFileA(copy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(scanner);
        Win32ProcessLauncher launcher;
        EXPECT_EQ(launcher.Start(copy, "\"" + copy + "\" /c exit 0", kShowAsCreated, temp), StartOutcome::ProgramHeld);
    }
    DeleteFileA(copy.c_str());
}

// The longest command line and current directory a start takes: one
// character more is a failed start, never a cut text.
struct LengthCase {
    const char* Name;
    std::size_t CommandLine;  // characters, without the NUL
    std::size_t Directory;    // characters with the closing backslash
    StartOutcome Outcome;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.Name; }

const LengthCase kLengthCases[] = {
    {"LongestCommandLine", 32766, 0, StartOutcome::Started},
    {"CommandLineOneTooLong", 32767, 0, StartOutcome::Refused},
    {"LongestDirectory", 0, 258, StartOutcome::Started},
    {"DirectoryOneTooLong", 0, 259, StartOutcome::Refused},
};

class StartLength : public ::testing::TestWithParam<LengthCase> {};

// Directories under base, one in the other, until the innermost's path
// with its closing backslash is length characters long; empty when the
// system would not make them.
std::string DirectoryOfLength(const std::string& base, std::size_t length) {
    std::string path = base;
    CreateDirectoryA(path.c_str(), nullptr);
    while (path.size() + 1 < length) {
        // Steps of at most 100 characters, each within a name's limit, and
        // none left with an empty name.
        const std::size_t left = length - path.size() - 2;
        std::size_t step = std::min<std::size_t>(100, left);
        if (left - step == 1) --step;
        path += "\\" + std::string(step, 'd');
        CreateDirectoryW((L"\\\\?\\" + std::filesystem::path(path).wstring()).c_str(), nullptr);
    }
    const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + std::filesystem::path(path).wstring()).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || path.size() + 1 != length) return {};
    return path + "\\";
}

TEST_P(StartLength, LongestTextsStartAndLongerOnesAreRefused) {
    const LengthCase& c = GetParam();
    char system[MAX_PATH] = {};
    ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);
    const std::string program = std::string(system) + "\\cmd.exe";
    std::string line = "\"" + program + "\" /c exit 0";
    if (c.CommandLine != 0) line.resize(c.CommandLine, ' ');
    std::string directory = std::string(system) + "\\";
    char temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string base = std::string(temp) + "vxlong" + std::to_string(GetCurrentProcessId());
    if (c.Directory != 0) {
        directory = DirectoryOfLength(base, c.Directory);
        ASSERT_EQ(directory.size(), c.Directory);
    }

    Win32ProcessLauncher launcher;
    const StartOutcome outcome = launcher.Start(program, line, kShowAsCreated, directory);
    EXPECT_EQ(outcome, c.Outcome);
    if (outcome == StartOutcome::Started) launcher.WaitForStarted();
    if (c.Directory != 0) std::filesystem::remove_all(L"\\\\?\\" + std::filesystem::path(base).wstring());
}

INSTANTIATE_TEST_SUITE_P(Lengths, StartLength, ::testing::ValuesIn(kLengthCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx
