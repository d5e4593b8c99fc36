// Install runs with /S: the files land beside Setup.exe, the second stage
// under a "VX" name so that it cannot replace the bootstrapper, and
// nothing is started or deleted afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "install_run/install_run_fixture.hpp"

namespace vx::e2e {
namespace {

struct SilentCase {
    const char* Name;
    const char* SecondStageName;  // the entry as listed
    const wchar_t* WrittenAs;     // where it must land beside Setup.exe
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.Name; }

const SilentCase kSilentCases[] = {
    {"MixedCase", "Setup.exe", L"VXSetup.exe"},
    {"LowerCase", "setup.exe", L"VXsetup.exe"},
    {"UpperCase", "SETUP.EXE", L"VXSETUP.EXE"},
};

// Names that merely contain setup.exe keep their own names.
const char* const kLookAlikes[] = {"mysetup.exe", "setup.exe.bak", " setup.exe", "setup.exe2"};

class SilentRun : public InstallRunCase, public testing::WithParamInterface<SilentCase> {};

TEST_P(SilentRun, WritesBesideSetupExeAndStartsNothing) {
    const SilentCase& c = GetParam();
    PackageSpec spec;
    spec.Title = "silent";
    spec.Entries.emplace_back(c.SecondStageName, SecondStageProgram());
    // Would leave a marker if it ran.
    spec.Entries.emplace_back("stage2.cfg", "marker=1\n");
    for (const char* name : kLookAlikes) spec.Entries.emplace_back(name, std::string("look-alike ") + name);
    spec.Entries.emplace_back("data.bin", Noise(20000, 5));
    WritePackage(*folder, L"src", spec);
    const std::string bootstrapper = folder->ReadFile(L"src\\Setup.exe");

    ProcessRun run(InstallRun(L"/S"));
    ExpectEndWithoutBox(run);

    std::vector<std::wstring> expected = {L"Setup.exe", L"_SETUP.LIB", L"_SETUP.LST", L"_SETUP.z",
                                          c.WrittenAs,  L"stage2.cfg", L"data.bin"};
    for (const char* name : kLookAlikes) expected.push_back(FromAscii(name));
    std::sort(expected.begin(), expected.end());
    std::vector<std::wstring> present = folder->List(L"src");
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, expected) << "nothing deleted, the second stage renamed by the letter case of its entry:\n"
                                 << Describe(folder->Snapshot(L"src"));

    EXPECT_EQ(folder->ReadFile(L"src\\Setup.exe"), bootstrapper) << "the bootstrapper is never replaced";
    EXPECT_EQ(folder->ReadFile(std::wstring(L"src\\") + c.WrittenAs), SecondStageProgram());
    for (const PackageEntry& entry : spec.Entries) {
        if (entry.Name == c.SecondStageName) continue;
        EXPECT_EQ(folder->ReadFile(L"src\\" + FromAscii(entry.Name)), entry.Content) << entry.Name;
    }

    EXPECT_TRUE(SecondStageStarts().empty()) << "nothing is started";
    EXPECT_FALSE(folder->Exists(L"src\\~~~~~~~~.~~~"));
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "a silent run makes no working folder";
}

INSTANTIATE_TEST_SUITE_P(Silent, SilentRun, testing::ValuesIn(kSilentCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx::e2e
