// Setup.exe started in install mode: the package check and its boxes, the
// title read that ends a run silently, and where the package is looked for.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "harness/folder_watch.hpp"
#include "setup_fixture.hpp"

namespace vx::e2e {
namespace {

struct MissingFileCase {
    const char* Name;
    const wchar_t* Arguments;
    FileState Library, List, Data;
    const char* Message;  // the missing file's own message
};

// Cases are named by their name alone in test listings.
void PrintTo(const MissingFileCase& c, std::ostream* out) { *out << c.Name; }

const MissingFileCase kMissingFileCases[] = {
    {"EmptyFolder", L"", FileState::Missing, FileState::Missing, FileState::Missing, kListMissing},
    {"OnlyDataFileMissing", L"", FileState::Present, FileState::Present, FileState::Missing, kDataMissing},
    {"OnlyLibraryMissing", L"", FileState::Missing, FileState::Present, FileState::Present, kLibraryMissing},
    {"LibraryIsADirectory", L"", FileState::Directory, FileState::Present, FileState::Present, kLibraryMissing},
    {"ListIsADirectory", L"", FileState::Present, FileState::Directory, FileState::Present, kListMissing},
    {"DataAndLibraryMissing", L"", FileState::Missing, FileState::Present, FileState::Missing, kDataMissing},
    // A first argument that only begins with D is no D command.
    {"DXInEmptyFolder", L"DX", FileState::Missing, FileState::Missing, FileState::Missing, kListMissing},
    {"DColonInEmptyFolder", L"D:", FileState::Missing, FileState::Missing, FileState::Missing, kListMissing},
    {"SilentSwitchInEmptyFolder", L"/S", FileState::Missing, FileState::Missing, FileState::Missing, kListMissing},
};

class MissingPackageFile : public SetupCase, public testing::WithParamInterface<MissingFileCase> {};

TEST_P(MissingPackageFile, ShowsThatFilesMessageAndCreatesNothing) {
    const MissingFileCase& c = GetParam();
    PackageSpec spec = PackageWithShortLibrary(556);
    spec.Library = c.Library;
    spec.List = c.List;
    spec.Data = c.Data;
    WritePackage(*folder, L"src", spec);
    const FolderSnapshot source = folder->Snapshot(L"src");

    FolderWatch temp(tempDir);

    ProcessRun run(SetupRun(c.Arguments));
    ExpectErrorBoxThenExit(run, std::string(kErrorHeading) + c.Message);
    EXPECT_TRUE(temp.Changes().empty()) << "the package is checked before the working folder is made";

    EXPECT_EQ(folder->Snapshot(L"src"), source) << "the package must stay untouched";
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "nothing may be created in the temporary folder:\n"
                                              << Describe(folder->Snapshot(L"tmp"));
}

INSTANTIATE_TEST_SUITE_P(Package, MissingPackageFile, testing::ValuesIn(kMissingFileCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The message box is the application's: owned by its hidden window, so
// the program's other windows take no input while it is up.
TEST_F(SetupCase, ErrorBoxIsOwnedByTheApplicationsHiddenWindow) {
    ProcessRun run(SetupRun(L""));
    const auto box = run.WaitForMessageBox(kRunTimeout);
    ASSERT_TRUE(box.has_value()) << run.DescribeEvents();
    ASSERT_NE(box->Window.Owner, nullptr) << "the box has no owner";
    EXPECT_FALSE(box->OwnerWindow.Visible);
    DWORD ownerProcess = 0;
    GetWindowThreadProcessId(box->Window.Owner, &ownerProcess);
    EXPECT_EQ(ownerProcess, run.ProcessId());
    run.PressOk(*box);
    EXPECT_TRUE(run.WaitForExit(kRunTimeout).Exited);
}

// "~vx" + 0 to 998 in plain decimal + ".dir".
bool IsWorkingFolderName(const std::wstring& name) {
    const std::wstring prefix = L"~vx", suffix = L".dir";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::wstring digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 3 || (digits.size() > 1 && digits[0] == L'0')) return false;
    for (wchar_t c : digits)
        if (c < L'0' || c > L'9') return false;
    return std::stoi(digits) <= 998;
}

std::string Describe(const std::vector<FolderChange>& changes) {
    std::string lines;
    for (const auto& change : changes)
        lines += "  " + std::to_string(static_cast<int>(change.Action)) + " " + ToUtf8(change.Name) + "\n";
    return lines.empty() ? "  (no changes)\n" : lines;
}

struct ShortLibraryCase {
    const char* Name;
    const wchar_t* Arguments;
    std::size_t LibraryLength;
    bool Silent;  // the run works in the source folder, not a temporary one
};

// Cases are named by their name alone in test listings.
void PrintTo(const ShortLibraryCase& c, std::ostream* out) { *out << c.Name; }

const ShortLibraryCase kShortLibraryCases[] = {
    {"OneByteShort", L"", 555, false},
    {"EndsAtTheTitleField", L"", 296, false},
    {"Empty", L"", 0, false},
    {"SilentMode", L"/S", 300, true},
    {"SilentModeLowerCase", L"/s", 300, true},
    {"SilentSwitchSecondIsNotSilent", L"x /S", 300, false},
};

class ShortLibrary : public SetupCase, public testing::WithParamInterface<ShortLibraryCase> {};

// The title cannot be read: a temporary working folder is made and
// removed again, a silent run deletes nothing, and no box is shown.
TEST_P(ShortLibrary, EndsSilentlyAndLeavesNoWorkingFolder) {
    WritePackage(*folder, L"src", PackageWithShortLibrary(GetParam().LibraryLength));
    const FolderSnapshot source = folder->Snapshot(L"src");
    FolderWatch temp(tempDir);

    ProcessRun run(SetupRun(GetParam().Arguments));
    ExpectEndWithoutBox(run);

    const auto changes = temp.Changes();
    const auto added = AddedNames(changes);
    if (GetParam().Silent) {
        EXPECT_TRUE(changes.empty()) << "a silent run does not use the temporary folder:\n" << Describe(changes);
    } else {
        ASSERT_EQ(added.size(), 1u) << "one working folder is made:\n" << Describe(changes);
        EXPECT_TRUE(IsWorkingFolderName(added[0])) << ToUtf8(added[0]);
    }

    EXPECT_EQ(folder->Snapshot(L"src"), source) << "the source folder must stay as it was";
    EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
}

INSTANTIATE_TEST_SUITE_P(Title, ShortLibrary, testing::ValuesIn(kShortLibraryCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A temporary folder that does not exist: the working folder cannot be
// made there (the generic box), while a silent run never asks for it.
TEST_F(SetupCase, MissingTemporaryFolderGivesTheGenericBoxUnlessSilent) {
    WritePackage(*folder, L"src", PackageWithShortLibrary());
    RunOptions options = SetupRun(L"");
    options.TempDir = folder->Path(L"no-such-folder");
    {
        ProcessRun run(options);
        ExpectErrorBoxThenExit(run, kGenericErrorBox);
    }
    options.Arguments = L"/S";
    ProcessRun silent(options);
    ExpectEndWithoutBox(silent);
    EXPECT_FALSE(folder->Exists(L"no-such-folder"));
}

// Plain files under the working folders' names: "~vx0.dir" to
// "~vx998.dir", all but one when free is given.
void FillNamesWithPlainFiles(CaseFolder& folder, std::optional<int> free) {
    for (int number = 0; number < 999; ++number) {
        if (number != free) folder.WriteFile(L"tmp\\~vx" + std::to_wstring(number) + L".dir", "a plain file");
    }
}

// The creation of the working folder is the test of its name: a plain
// file of the drawn name is a taken name like a folder, and the run draws
// on until it has made a folder of its own. With all but one name taken
// by files, whatever the draws hit, the run works in the free one.
TEST_F(SetupCase, PlainFilesOfTheDrawnNamesAreDrawnOver) {
    WritePackage(*folder, L"src", PackageWithShortLibrary());
    FillNamesWithPlainFiles(*folder, 417);
    const FolderSnapshot before = folder->Snapshot(L"tmp");
    FolderWatch temp(tempDir);

    ProcessRun run(SetupRun(L""));
    ExpectEndWithoutBox(run);

    const auto changes = temp.Changes();
    EXPECT_EQ(AddedNames(changes), std::vector<std::wstring>{L"~vx417.dir"}) << Describe(changes);
    EXPECT_EQ(folder->Snapshot(L"tmp"), before) << "the files stay as they were, the working folder is gone";
}

// When every name is taken, by plain files here, the run ends in the
// generic box, as when the folder cannot be made, and changes nothing.
TEST_F(SetupCase, AllNamesTakenByPlainFilesGiveTheGenericBox) {
    WritePackage(*folder, L"src", PackageWithShortLibrary());
    FillNamesWithPlainFiles(*folder, std::nullopt);
    const FolderSnapshot before = folder->Snapshot(L"tmp");

    ProcessRun run(SetupRun(L""));
    ExpectErrorBoxThenExit(run, kGenericErrorBox);
    EXPECT_EQ(folder->Snapshot(L"tmp"), before);
}

// The package is looked for beside the executable, never in the folder
// the process was started from.
TEST_F(SetupCase, FindsThePackageBesideTheExecutableNotInTheCurrentFolder) {
    WritePackage(*folder, L"cwd", PackageWithShortLibrary());
    {
        ProcessRun run(SetupRun(L""));
        ExpectErrorBoxThenExit(run, std::string(kErrorHeading) + kListMissing);
    }
    WritePackage(*folder, L"src", PackageWithShortLibrary());
    for (const auto& name : folder->List(L"cwd")) RemoveTree(folder->Path(L"cwd") / name);
    ProcessRun run(SetupRun(L""));
    ExpectEndWithoutBox(run);
    EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
}

}  // namespace
}  // namespace vx::e2e
