// The launcher's Win32 half: which refusals of a start are tried again.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace vx
