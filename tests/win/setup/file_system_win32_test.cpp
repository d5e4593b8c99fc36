// The Win32 side of the working directory, under the system's own calls:
// the descriptor an elevated run makes it with, the hold that keeps it
// from being removed or renamed until the purge, and the queue for the
// restart.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file/handle_owners_win32.hpp"
#include "setup/protected_directory_win32.hpp"
#include "setup/seams_win32.hpp"

namespace vx {
namespace {

std::string SidText(PSID sid) {
    OwnedLocalMemory text;
    if (!ConvertSidToStringSidA(sid, reinterpret_cast<char**>(text.Receive()))) return "?";
    return static_cast<const char*>(text.get());
}

std::string TokenUserSid() {
    OwnedHandle token;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive());
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    GetTokenInformation(token.get(), TokenUser, user.data(), size, &size);
    return SidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

// Access bits through which an entry could be created, replaced, deleted,
// renamed or given other rights.
constexpr DWORD kAnyChange = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                             FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | GENERIC_WRITE;

// The system parses the list as it is meant: protected, inherited by all
// that is made inside, full control for SYSTEM and the Administrators, the
// token's own user reading and running only.
TEST(ElevatedDirectoryDescriptor, IsProtectedAndLetsOnlySystemAndAdministratorsChangeAnything) {
    const OwnedLocalMemory descriptor = WorkingDirectoryDescriptor(true);
    ASSERT_TRUE(IsValidSecurityDescriptor(descriptor.get()));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.get(), &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "nothing inherited from the user's temporary folder";
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr) << "a missing list would let everyone in";

    const std::string user = TokenUserSid();
    bool userReads = false, systemFull = false, administratorsFull = false;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, index, &ace));
        const auto* header = static_cast<ACE_HEADER*>(ace);
        ASSERT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE),
                  OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        const std::string sid = SidText(const_cast<DWORD*>(&allowed->SidStart));
        if (sid == "S-1-5-18") systemFull = allowed->Mask == FILE_ALL_ACCESS;
        else if (sid == "S-1-5-32-544") administratorsFull = allowed->Mask == FILE_ALL_ACCESS;
        else EXPECT_EQ(allowed->Mask & kAnyChange, 0u) << sid << " may change the folder";
        if (sid == user) userReads = allowed->Mask == (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE);
    }
    EXPECT_TRUE(systemFull);
    EXPECT_TRUE(administratorsFull);
    EXPECT_TRUE(userReads) << user;
}

class WorkingDirectoryOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        root = std::filesystem::path(temp) / (L"vx-setup-win-" + std::to_wstring(GetCurrentProcessId()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // The ANSI path the file system seam takes (the test's folders are ASCII).
    std::string ansi(const std::filesystem::path& path) const { return path.string(); }

    std::filesystem::path root;
    Win32FileSystem files;
};

// Between its creation and the purge nobody removes or renames the
// working directory, which would let a junction of its name take its
// place; the purge's removal lets go of it first.
TEST_F(WorkingDirectoryOnDisk, ClaimedDirectoryIsHeldUntilItsRemoval) {
    const std::filesystem::path work = root / L"~vx7.dir";
    ASSERT_TRUE(files.ClaimDirectory(ansi(work)));
    EXPECT_FALSE(files.ClaimDirectory(ansi(work))) << "a taken name";

    EXPECT_FALSE(MoveFileW(work.c_str(), (root / L"moved").c_str())) << "renamed while held";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(RemoveDirectoryW(work.c_str())) << "removed while held";
    EXPECT_TRUE(std::filesystem::is_directory(work));

    files.RemoveEmptyDirectory(ansi(work) + "\\");
    EXPECT_FALSE(std::filesystem::exists(work));
}

// Removes each directory of the names it can and makes a folder of its
// own there, marked by a file inside, until told to stop.
struct Racer {
    const std::vector<std::filesystem::path>& Names;
    std::atomic<bool> Stop;
    static DWORD WINAPI Run(void* context) {
        auto* race = static_cast<Racer*>(context);
        while (!race->Stop) {
            for (const auto& name : race->Names) {
                if (!RemoveDirectoryW(name.c_str())) continue;
                CreateDirectoryW(name.c_str(), nullptr);
                OwnedHandle(CreateFileW((name / L"planted").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
            }
        }
        return 0;
    }
};

// Another program removes each new directory it sees and makes a folder of
// its own under the name, marked by a file inside. A claim that succeeds
// must hold the directory it made: created and opened in one call, there
// is no moment in which the name can be given another folder.
TEST_F(WorkingDirectoryOnDisk, NoOtherFolderTakesItsPlaceBetweenCreationAndHold) {
    std::vector<std::filesystem::path> names;
    for (int number = 0; number < 200; ++number) names.push_back(root / (L"~vx" + std::to_wstring(number) + L".dir"));
    Racer race{names, {}};
    const OwnedHandle racer(CreateThread(nullptr, 0, Racer::Run, &race, 0, nullptr));
    ASSERT_TRUE(racer);
    std::vector<std::unique_ptr<Win32FileSystem>> holders;
    int claimed = 0;
    std::vector<std::string> replaced;
    for (const auto& name : names) {
        auto holder = std::make_unique<Win32FileSystem>();
        try {
            if (!holder->ClaimDirectory(ansi(name))) continue;
        } catch (const std::exception&) {
            continue;  // a claim that fails is no harm: the run shows its box
        }
        ++claimed;
        if (std::filesystem::exists(name / L"planted")) replaced.push_back(ansi(name));
        holders.push_back(std::move(holder));
    }
    race.Stop = true;
    WaitForSingleObject(racer.get(), INFINITE);
    std::printf("%d of %zu claims succeeded\n", claimed, names.size());
    EXPECT_GT(claimed, 0);
    EXPECT_TRUE(replaced.empty()) << replaced.size() << " claimed directories were another's folder, first "
                                  << replaced.front();
}

// Leftovers that cannot be deleted are never queued by a path in the
// user's folder. Elevated, the held directory moves through its handle to
// the Windows directory's Temp and is queued there, in one update of the
// list, files before the directory; the name it had is free.
TEST_F(WorkingDirectoryOnDisk, LeftoversAreQueuedOnlyWhereTheUserCannotRedirectThem) {
    if (!RunsElevated()) GTEST_SKIP() << "only an elevated run queues anything";
    const std::filesystem::path work = root / L"~vx8.dir";
    ASSERT_TRUE(files.ClaimDirectory(ansi(work)));
    OwnedHandle held(
        CreateFileW((work / L"held.dat").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(held);
    files.DeleteFilesIn(ansi(work));
    EXPECT_THROW(files.RemoveEmptyDirectory(ansi(work)), std::exception);

    files.DeleteAtRestart(ansi(work));
    held.reset();
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::filesystem::path moved = std::filesystem::path(windows) / L"Temp" / L"~vx8.dir";
    const bool wasMoved = std::filesystem::exists(moved / L"held.dat");
    std::wstring pending;
    OwnedKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                      key.Receive()) == ERROR_SUCCESS) {
        DWORD size = 0;
        RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
        pending.assign(size / sizeof(wchar_t), L'\0');
        RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(pending.data()), &size);
    }
    std::error_code ignored;
    std::filesystem::remove_all(moved, ignored);

    EXPECT_FALSE(std::filesystem::exists(work)) << "left at its name in the user's folder";
    ASSERT_TRUE(wasMoved) << "not moved to " << moved.string();
    const std::wstring file = L"\\??\\" + (moved / L"held.dat").wstring();
    const std::wstring directory = L"\\??\\" + moved.wstring();
    const std::size_t fileAt = pending.find(file + L'\0' + L'\0');
    const std::size_t directoryAt = pending.find(directory + L'\0' + L'\0');
    EXPECT_NE(fileAt, std::wstring::npos);
    EXPECT_NE(directoryAt, std::wstring::npos);
    EXPECT_LT(fileAt, directoryAt) << "the directory before its file";
    EXPECT_EQ(pending.find(root.wstring()), std::wstring::npos) << "a path in the user's folder was queued";
}

// The package is looked for beside this path: it is the running program's
// own, in full.
TEST(Win32FileSystemPaths, ExecutablePathIsTheRunningProgramsOwn) {
    Win32FileSystem files;
    std::vector<char> own(32768);
    const DWORD length = GetModuleFileNameA(nullptr, own.data(), static_cast<DWORD>(own.size()));
    ASSERT_GT(length, 0u);
    EXPECT_EQ(files.ExecutablePath(), std::string(own.data(), length));
}

}  // namespace
}  // namespace vx
