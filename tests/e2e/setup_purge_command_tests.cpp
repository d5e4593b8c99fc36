// Setup.exe's D command: deletes the plain files of one folder and removes
// the folder when it is then empty; shows nothing; always exit code 0.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>

#include "harness/unix_link.hpp"
#include "setup_fixture.hpp"

namespace vx::e2e {
namespace {

// One entry of a folder made for a case: a file with its content and
// attributes, or (content nullptr) a sub-folder.
struct FolderEntry {
    const wchar_t* Name;
    const char* Content;
    DWORD Attributes;
};

// Every kind of entry the purge must tell apart.
const FolderEntry kMixedFolder[] = {
    {L"plain.txt", "plain", 0},
    {L"hidden.txt", "hidden", FILE_ATTRIBUTE_HIDDEN},
    {L"system.dat", "system", FILE_ATTRIBUTE_SYSTEM},
    {L"locked.txt", "read-only", FILE_ATTRIBUTE_READONLY},
    {L"sub", nullptr, 0},
    {L"sub\\inner.txt", "inner", 0},
};

// Plain files only, hidden and system ones among them.
const FolderEntry kPlainFolder[] = {
    {L"a.txt", "a", 0},
    {L"hidden.txt", "hidden", FILE_ATTRIBUTE_HIDDEN},
    {L"system.dat", "system", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN},
};

// The folder `name` in the case folder holding the entries; returns its path.
template <std::size_t N>
std::filesystem::path MakeFolder(CaseFolder& folder, std::wstring_view name, const FolderEntry (&entries)[N]) {
    const std::wstring at(name);
    folder.MakeDirectory(at);
    for (const FolderEntry& entry : entries) {
        const std::wstring path = at + L"\\" + entry.Name;
        if (entry.Content == nullptr) {
            folder.MakeDirectory(path);
            continue;
        }
        folder.WriteFile(path, entry.Content);
        if (entry.Attributes != 0) folder.SetAttributes(path, entry.Attributes);
    }
    return folder.Path(at);
}

using PurgeCommand = SetupCase;

TEST_F(PurgeCommand, LowerCaseDDeletesPlainFilesAndKeepsReadOnlyFilesAndSubfolders) {
    const auto victim = MakeFolder(*folder, L"victim", kMixedFolder);
    const FolderSnapshot source = folder->Snapshot(L"src");

    ProcessRun run(SetupRun(L"d " + victim.wstring()));
    ExpectSilentExit(run);

    EXPECT_EQ(folder->List(L"victim"), (std::vector<std::wstring>{L"locked.txt", L"sub"}))
        << Describe(folder->Snapshot(L"victim"));
    EXPECT_EQ(folder->ReadFile(L"victim\\locked.txt"), "read-only");
    EXPECT_EQ(folder->ReadFile(L"victim\\sub\\inner.txt"), "inner");
    EXPECT_EQ(folder->Snapshot(L"src"), source);
}

struct PurgedFolderCase {
    const char* Name;
    const wchar_t* FolderName;
    // How the folder is written on the command line; %s stands for its path.
    const wchar_t* ArgumentPattern;
};

// Every spelling of the folder must reach the purge as that folder: the
// program splits its own command line, where a backslash is an ordinary
// character, also before a closing quote.
// Cases are named by their name alone in test listings.
void PrintTo(const PurgedFolderCase& c, std::ostream* out) { *out << c.Name; }

const PurgedFolderCase kPurgedFolderCases[] = {
    {"Plain", L"victim", L"D %s"},
    {"TrailingBackslash", L"victim", L"D %s\\"},
    {"QuotedWithBlanks", L"my victim", L"D \"%s\""},
    {"QuotedWithBlanksAndTrailingBackslash", L"my victim", L"D \"%s\\\""},
    {"FurtherArgumentsIgnored", L"victim", L"D %s other \"more args\""},
};

class PurgedFolder : public SetupCase, public testing::WithParamInterface<PurgedFolderCase> {};

TEST_P(PurgedFolder, IsEmptiedAndRemoved) {
    const PurgedFolderCase& c = GetParam();
    const auto victim = MakeFolder(*folder, c.FolderName, kPlainFolder);
    const auto bystander = MakeFolder(*folder, L"other", kPlainFolder);
    const FolderSnapshot kept = folder->Snapshot(L"other");
    const FolderSnapshot source = folder->Snapshot(L"src");

    std::wstring arguments = c.ArgumentPattern;
    arguments.replace(arguments.find(L"%s"), 2, victim.wstring());
    ProcessRun run(SetupRun(arguments));
    ExpectSilentExit(run);

    EXPECT_FALSE(folder->Exists(c.FolderName)) << Describe(folder->Snapshot(c.FolderName));
    EXPECT_EQ(folder->Snapshot(L"other"), kept) << "only the named folder may be purged";
    EXPECT_EQ(folder->Snapshot(L"src"), source);
}

INSTANTIATE_TEST_SUITE_P(Spellings, PurgedFolder, testing::ValuesIn(kPurgedFolderCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The named folder is a link to a folder of files (a Unix link, which Wine
// follows as Windows follows a junction): what it leads to is someone
// else's, so nothing is deleted, through it or of it. With a closing
// backslash too, through which a Unix name leads past the link.
const PurgedFolderCase kLinkSpellings[] = {
    {"Plain", L"link", L"D %s"},
    {"TrailingBackslash", L"link", L"D %s\\"},
};

class LinkedFolder : public SetupCase, public testing::WithParamInterface<PurgedFolderCase> {};

TEST_P(LinkedFolder, IsNotFollowedAndNothingIsDeleted) {
    const PurgedFolderCase& c = GetParam();
    const auto victim = MakeFolder(*folder, L"victim", kPlainFolder);
    const FolderSnapshot kept = folder->Snapshot(L"victim");
    const std::filesystem::path link = folder->Path(c.FolderName);
    ASSERT_TRUE(LinkAsWineDoes(link, victim)) << "no link could be made";

    std::wstring arguments = c.ArgumentPattern;
    arguments.replace(arguments.find(L"%s"), 2, link.wstring());
    ProcessRun run(SetupRun(arguments));
    ExpectSilentExit(run);

    EXPECT_EQ(folder->Snapshot(L"victim"), kept) << "deleted through the link";
    EXPECT_NE(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES) << "the link itself was removed";
    // The link's own removal, so that cleaning the case folder does not
    // stumble on it.
    RemoveUnixLink(link);
}

INSTANTIATE_TEST_SUITE_P(Spellings, LinkedFolder, testing::ValuesIn(kLinkSpellings),
                         [](const auto& param) { return std::string(param.param.Name); });

struct NothingToPurgeCase {
    const char* Name;
    const wchar_t* Arguments;  // %s stands for a folder that does not exist
};

// No folder named, an empty name or a missing folder: nothing anywhere is
// deleted — not the current folder, not the source folder, and not the
// root of the current drive, which an empty name must never turn into.
// Cases are named by their name alone in test listings.
void PrintTo(const NothingToPurgeCase& c, std::ostream* out) { *out << c.Name; }

const NothingToPurgeCase kNothingToPurgeCases[] = {
    {"NoSecondArgument", L"D"},
    {"EmptySecondArgument", L"D \"\""},
    {"MissingFolder", L"D %s"},
};

class NothingToPurge : public SetupCase, public testing::WithParamInterface<NothingToPurgeCase> {};

TEST_P(NothingToPurge, DeletesNothingAndShowsNothing) {
    MakeFolder(*folder, L"cwd\\files", kPlainFolder);
    folder->WriteFile(L"cwd\\here.txt", "in the current folder");
    WritePackage(*folder, L"src", PackageWithShortLibrary());
    // A file in the root of the current folder's drive, where an empty
    // folder name completed to a path would point.
    const std::filesystem::path canary =
        currentDir.root_path() / (L"vx-e2e-canary-" + std::to_wstring(GetCurrentProcessId()) + L".txt");
    {
        std::ofstream(canary) << "root of the drive";
    }
    const FolderSnapshot current = folder->Snapshot(L"cwd");
    const FolderSnapshot source = folder->Snapshot(L"src");

    std::wstring arguments = GetParam().Arguments;
    if (const auto at = arguments.find(L"%s"); at != std::wstring::npos)
        arguments.replace(at, 2, folder->Path(L"no-such-folder").wstring());
    ProcessRun run(SetupRun(arguments));
    ExpectSilentExit(run);

    EXPECT_EQ(folder->Snapshot(L"cwd"), current);
    EXPECT_EQ(folder->Snapshot(L"src"), source);
    EXPECT_TRUE(std::filesystem::exists(canary)) << "a file in the drive's root was deleted";
    std::filesystem::remove(canary);
    EXPECT_FALSE(folder->Exists(L"no-such-folder"));
}

INSTANTIATE_TEST_SUITE_P(Arguments, NothingToPurge, testing::ValuesIn(kNothingToPurgeCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx::e2e
