// The working folder on machines set up the way real ones are: a user
// folder the ANSI code page cannot name, a folder that programs without
// elevation must not be able to change, and files still held when the
// run ends.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <set>

#include "file/handle_owners_win32.hpp"
#include "harness/unix_link.hpp"
#include "install_run/install_run_fixture.hpp"

namespace vx::e2e {
namespace {

std::wstring Lowered(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The paths queued for deletion at the next restart (a source followed by
// an empty target), without their "\??\" prefix, in lower case.
std::set<std::wstring> PendingDeletions() {
    std::set<std::wstring> paths;
    OwnedKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                      key.Receive()) != ERROR_SUCCESS)
        return paths;
    DWORD type = 0, size = 0;
    std::wstring value;
    if (RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
        value.assign(size / sizeof(wchar_t) + 1, L'\0');
        RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &size);
    }
    std::vector<std::wstring> strings;
    for (std::size_t at = 0; at < value.size() && value[at] != L'\0';) {
        const std::size_t end = value.find(L'\0', at);
        strings.push_back(value.substr(at, end - at));
        at = end + 1;
        // The target: empty for a deletion.
        const std::size_t targetEnd = value.find(L'\0', at);
        if (targetEnd == std::wstring::npos) break;
        if (targetEnd == at) {
            std::wstring source = strings.back();
            if (source.rfind(L"\\??\\", 0) == 0) source.erase(0, 4);
            paths.insert(Lowered(source));
        }
        at = targetEnd + 1;
    }
    return paths;
}

// Whether the file system keeps a folder's access list as set: a folder
// made with a protected list that gives the Administrators full control
// and its owner, the user, only reading shows the user no write right
// when read back. Wine without stored access lists keeps only a Unix mode
// and reports a list made from it: the user, being an administrator there
// and the Unix owner, then has full control.
bool FileSystemKeepsAccessLists(const std::filesystem::path& probe) {
    OwnedLocalMemory descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;OW)",
                                                              SDDL_REVISION_1, descriptor.Receive(), nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const bool made = CreateDirectoryW(probe.c_str(), &attributes) != FALSE;
    descriptor.reset();
    if (!made) return false;
    DWORD size = 0;
    GetFileSecurityW(probe.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::string buffer(size, '\0');
    OwnedLocalMemory text;
    bool kept = false;
    if (size != 0 && GetFileSecurityW(probe.c_str(), DACL_SECURITY_INFORMATION, buffer.data(), size, &size) &&
        ConvertSecurityDescriptorToStringSecurityDescriptorW(buffer.data(), SDDL_REVISION_1,
                                                             DACL_SECURITY_INFORMATION,
                                                             reinterpret_cast<wchar_t**>(text.Receive()), nullptr)) {
        kept = std::wstring(static_cast<const wchar_t*>(text.get())).find(L";FA;;;S-1-5-21-") == std::wstring::npos;
    }
    RemoveDirectoryW(probe.c_str());
    return kept;
}

bool StillRuns(DWORD processId) {
    const OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return process.get() != nullptr && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// The working folder while the run is on, once it is there.
std::optional<std::filesystem::path> WorkingFolderNow(const std::filesystem::path& temp) {
    for (const std::wstring& name : NamesIn(temp)) {
        if (name.rfind(L"~vx", 0) == 0) return temp / name;
    }
    return std::nullopt;
}

class WorkingFolder : public InstallRunCase {};

// Setup.exe asks for elevation in its manifest; the second stage runs with
// the same token and finds a folder that only SYSTEM and the
// Administrators may change, whatever the user's temporary folder allows.
TEST_F(WorkingFolder, OnlySystemAndAdministratorsMayChangeItWhenElevated) {
    WritePackage(*folder, L"src", SecondStagePackage("protected", "exit=0\n"));

    ProcessRun run(InstallRun(L""));
    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_FALSE(run.SawMessageBox()) << run.DescribeEvents();
    const auto starts = SecondStageStarts();
    ASSERT_EQ(starts.size(), 1u);
    const SecondStageStart& start = starts[0];
    std::printf("elevated=%d\nworking folder: %s\n", start.Elevated, start.DirectorySddl.c_str());
    ASSERT_EQ(start.Elevated, 1) << "the run was not elevated: the check below would prove nothing";
    if (!FileSystemKeepsAccessLists(folder->Path(L"acl-probe")))
        GTEST_SKIP() << "this file system does not keep access lists as set; what the folder was made with "
                        "cannot be read back here";
    EXPECT_EQ(start.DirectorySddl.find("D:P"), start.DirectorySddl.find("D:")) << "protected from inheritance";
    ASSERT_FALSE(start.Writers.empty()) << start.DirectorySddl;
    for (const std::string& writer : start.Writers) {
        EXPECT_TRUE(writer == "S-1-5-18" || writer == "S-1-5-32-544")
            << writer << " may change the folder: " << start.DirectorySddl;
    }
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "the working folder is purged:\n" << Describe(folder->Snapshot(L"tmp"));
}

// A user whose name the ANSI code page (936 here) cannot hold: the
// temporary folder is named in Thai. The run takes the folder's short
// form, which Wine makes up from a hash of the name, and goes all the way.
TEST_F(WorkingFolder, TemporaryFolderNamedInAnotherScriptIsReachedByItsShortForm) {
    WritePackage(*folder, L"src", SecondStagePackage("thai", "exit=0\n", {{"readme.txt", "text"}}));
    const std::filesystem::path thai = folder->MakeDirectory(L"\u0E17\u0E14\u0E2A\u0E2D\u0E1A");
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(thai.c_str(), shortForm, MAX_PATH), 0u) << LastErrorText("short form");
    const std::string shortText = ToUtf8(shortForm);
    ASSERT_TRUE(std::all_of(shortText.begin(), shortText.end(), [](char c) { return c > 0 && c < 0x7F; }))
        << "the short form is not plain ASCII: " << shortText;

    const auto workFolders = InstallInto(thai);
    ASSERT_EQ(workFolders.size(), 1u) << "one working folder, in the Thai folder itself";
    const auto starts = SecondStageStarts();
    ASSERT_EQ(starts.size(), 1u);
    std::printf("temporary folder's short form: %s\nsecond stage ran in: %s\n", shortText.c_str(),
                starts[0].Directory.c_str());
    EXPECT_EQ(starts[0].Directory, shortText + "\\" + ToUtf8(workFolders[0]));
    EXPECT_EQ(SeenByTheSecondStage(L"readme.txt"), "text");
    EXPECT_TRUE(folder->List(thai.filename().wstring()).empty()) << "the working folder is purged";
}

// A child left behind by the second stage, its program in the working
// folder, holds one of its files for 4 s after the second stage has ended:
// it is part of the work, so the run waits for it, and then nothing is
// left and nothing is queued for the restart.
TEST_F(WorkingFolder, ChildHoldingAFileIsWaitedForThenAllIsPurged) {
    WritePackage(*folder, L"src",
                 SecondStagePackage("held", "hold=held.dat\n",
                                    {{"held.dat", "held by a child of the second stage"}, {"readme.txt", "text"}}));
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    ExpectEndWithoutBox(run);
    const auto starts = SecondStageStarts();
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_NE(starts[0].HolderProcessId, 0u) << "the holding child did not start";
    EXPECT_FALSE(StillRuns(starts[0].HolderProcessId)) << "the run ended before the child";
    ASSERT_EQ(WorkingFoldersAdded(temp).size(), 1u);
    EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
    for (const std::wstring& path : PendingDeletions())
        EXPECT_NE(path.rfind(Lowered(tempDir.wstring()), 0), 0u) << ToUtf8(path) << " queued";
}

// Another program of the user (no part of the run) holds an extracted
// file, so that the purge cannot empty the folder; it waits until the
// folder can be opened for deletion, renames it and puts a link of its
// name to a folder of three files (a Unix symbolic link, which Wine
// follows as Windows follows a junction). Nothing in that folder may be
// deleted, during the run or through the queue for the restart.
TEST_F(WorkingFolder, LinkPutInItsPlaceNeverLeadsTheDeletionElsewhere) {
    WritePackage(*folder, L"src", SecondStagePackage("swap", "exit=0\n", {{"readme.txt", "text"}, {"inuse.dll", "held"}}));
    folder->MakeDirectory(L"victim");
    const std::vector<std::wstring> victimFiles = {L"inuse.dll", L"readme.txt", L"setup.exe"};
    for (const std::wstring& name : victimFiles) folder->WriteFile(L"victim\\" + name, "the victim's " + ToUtf8(name));
    const FolderSnapshot victim = folder->Snapshot(L"victim");

    ProcessRun run(InstallRun(L""));
    const DWORD runId = run.ProcessId();
    OwnedHandle heldFile;
    std::filesystem::path work;
    bool swapped = false;
    const std::uint64_t deadline = GetTickCount64() + kRunTimeout;
    while (GetTickCount64() < deadline && StillRuns(runId) && !swapped) {
        if (work.empty()) {
            if (const auto now = WorkingFolderNow(tempDir)) work = *now;
        } else if (!heldFile) {
            OwnedHandle file(CreateFileW((work / L"inuse.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file.get() != INVALID_HANDLE_VALUE) heldFile = std::move(file);
        } else {
            OwnedHandle folderHandle(CreateFileW(work.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                  nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (folderHandle.get() != INVALID_HANDLE_VALUE) {
                folderHandle.reset();
                swapped = MoveFileW(work.c_str(), (work.wstring() + L".moved").c_str()) &&
                          LinkAsWineDoes(work, folder->Path(L"victim"));
            }
        }
        Sleep(1);
    }
    std::printf("the folder %s swapped for a link during the run\n", swapped ? "was" : "was never");
    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_FALSE(run.SawMessageBox()) << run.DescribeEvents();
    ASSERT_TRUE(heldFile) << "the extracted file was never held";
    heldFile.reset();

    EXPECT_EQ(folder->Snapshot(L"victim"), victim) << "deleted through the link:\n" << Describe(folder->Snapshot(L"victim"));
    const std::wstring victimPath = Lowered(folder->Path(L"victim").wstring());
    for (const std::wstring& path : PendingDeletions()) {
        EXPECT_NE(path.rfind(Lowered(tempDir.wstring()), 0), 0u) << ToUtf8(path) << " queued in the user's folder";
        EXPECT_NE(path.rfind(victimPath, 0), 0u) << ToUtf8(path) << " queued";
    }
    // The link's own removal, so that cleaning the case folder does not
    // follow it.
    if (swapped) RemoveUnixLink(work);
}

}  // namespace
}  // namespace vx::e2e
