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

class SilentBeside : public InstallRunCase {};

// A folder others may write (Downloads): someone puts a second name of a
// file of theirs choosing at an entry's name beside Setup.exe. The
// elevated /S run must not write through it: that entry fails with the
// extraction box, and the file the name leads to keeps its bytes. (A
// symbolic link to a file cannot be shown under Wine: it follows a Unix
// link without telling, so this case stands for both.)
TEST_F(SilentBeside, DoesNotWriteThroughASecondNameOfAnotherFile) {
    PackageSpec spec;
    spec.Title = "hard link";
    spec.Entries.emplace_back("first.txt", "first");
    spec.Entries.emplace_back("readme.txt", "the package's readme");
    WritePackage(*folder, L"src", spec);
    folder->MakeDirectory(L"victim");
    const std::string victimBytes = "a file of the victim folder\r\n";
    const std::filesystem::path victim = folder->WriteFile(L"victim\\target.txt", victimBytes);
    ASSERT_TRUE(CreateHardLinkW(folder->Path(L"src\\readme.txt").c_str(), victim.c_str(), nullptr))
        << LastErrorText("CreateHardLinkW");

    ProcessRun run(InstallRun(L"/S"));
    const auto box = run.WaitForMessageBox(kRunTimeout);
    ASSERT_TRUE(box.has_value()) << "the entry must fail\n" << run.DescribeEvents();
    ExpectErrorBoxThenExit(run, kExtractionFailedBox);

    EXPECT_EQ(folder->ReadFile(L"victim\\target.txt"), victimBytes) << "written through the second name";
    EXPECT_EQ(folder->ReadFile(L"src\\first.txt"), "first") << "the entry before it is written as usual";
}

// An ordinary older file of an entry's name is still replaced.
TEST_F(SilentBeside, ReplacesAnOrdinaryOlderFile) {
    PackageSpec spec;
    spec.Title = "older";
    spec.Entries.emplace_back("readme.txt", "new");
    WritePackage(*folder, L"src", spec);
    folder->WriteFile(L"src\\readme.txt", "an older and longer readme");

    ProcessRun run(InstallRun(L"/S"));
    ExpectEndWithoutBox(run);
    EXPECT_EQ(folder->ReadFile(L"src\\readme.txt"), "new");
}

}  // namespace
}  // namespace vx::e2e
