// The Win32 side of the working directory, under the system's own calls:
// the descriptor an elevated run makes it with, the hold that keeps it
// from being removed or renamed until the purge, and the queue for the
// restart.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/protected_directory_win32.hpp"
#include "setup/win32_seams.hpp"

namespace vx {
namespace {

std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return "?";
    const std::string result = text;
    LocalFree(text);
    return result;
}

std::string TokenUserSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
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
    const LocalMemory descriptor = ElevatedDirectoryDescriptor();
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
