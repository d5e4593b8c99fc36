// vx::Folder under the system's own calls: the hold that keeps the folder
// where it is, files that stay in use while a run holds them, and names
// compared as the system compares them; and which existing files a write
// by name replaces.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "file/folder.hpp"
#include "file/handle_owners_win32.hpp"
#include "file/name_case.hpp"
#include "file/os_error.hpp"
#include "file/system_text.hpp"

namespace vx {
namespace {

// A fresh folder under the temporary path, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder() {
        char base[MAX_PATH + 1] = {};
        GetTempPathA(MAX_PATH, base);
        for (unsigned n = GetTickCount();; ++n) {
            path_ = std::string(base) + "vxfolder" + std::to_string(n);
            if (CreateDirectoryA(path_.c_str(), nullptr)) break;
        }
    }
    ~ScratchFolder() { Clear(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    static void Clear(const std::string& dir) {
        WIN32_FIND_DATAA found{};
        const OwnedFind search(FindFirstFileA((dir + "\\*").c_str(), &found));
        if (search) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Clear(dir + "\\" + name);
                else
                    DeleteFileA((dir + "\\" + name).c_str());
            } while (FindNextFileA(search.get(), &found));
        }
        RemoveDirectoryA(dir.c_str());
    }
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& text) {
    File file = File::CreateForWriting(path);
    file.WriteExact(text.data(), text.size());
    file.Close();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// While a run holds the folder, no one can rename it away (and put a link
// in its place) or remove it; once it lets go, they can.
TEST(FolderWin32, HeldFolderCannotBeRenamedOrRemoved) {
    ScratchFolder scratch;
    const std::string dir = scratch / "out";
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    {
        const Folder folder = Folder::Open(dir);
        EXPECT_FALSE(MoveFileA(dir.c_str(), (scratch / "moved").c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(RemoveDirectoryA(dir.c_str()));
        EXPECT_TRUE(Exists(dir));
    }
    EXPECT_TRUE(MoveFileA(dir.c_str(), (scratch / "moved").c_str())) << GetLastError();
}

// A file made by CreateNew stays while any handle to it is open (a run
// that still writes, or holds it until its rename); an ordinary file, or
// one whose run has ended, goes.
TEST(FolderWin32, RemoveIfUnheldSparesFilesInUse) {
    ScratchFolder scratch;
    const Folder folder = Folder::Open(scratch.Path());
    File made = folder.CreateNew("held.tmp");
    File hold = folder.Hold(made);
    made.Close();
    const Folder other = Folder::Open(scratch.Path());  // another run's view of the folder
    EXPECT_FALSE(other.RemoveIfUnheld("held.tmp"));
    EXPECT_TRUE(Exists(scratch / "held.tmp"));
    hold = File();
    EXPECT_TRUE(other.RemoveIfUnheld("held.tmp"));
    EXPECT_FALSE(Exists(scratch / "held.tmp"));

    WriteFile(scratch / "plain.tmp", "left over");
    EXPECT_TRUE(other.RemoveIfUnheld("plain.tmp"));
    EXPECT_FALSE(Exists(scratch / "plain.tmp"));
    ASSERT_TRUE(CreateDirectoryA((scratch / "sub.tmp").c_str(), nullptr));
    EXPECT_FALSE(other.RemoveIfUnheld("sub.tmp"));
    EXPECT_TRUE(Exists(scratch / "sub.tmp"));
    EXPECT_FALSE(other.RemoveIfUnheld("missing.tmp"));
}

// The held file takes its name, or goes, through its own handle: nothing
// else could open it for that meanwhile.
TEST(FolderWin32, HeldFileIsRenamedAndRemovedThroughItsHandle) {
    ScratchFolder scratch;
    const Folder folder = Folder::Open(scratch.Path());
    WriteFile(scratch / "final.txt", "old");
    File made = folder.CreateNew("new.tmp");
    made.WriteExact("new", 3);
    EXPECT_THROW(folder.Rename("new.tmp", "final.txt", true), OsError);  // by name: it is in use
    folder.Rename(made, "new.tmp", "final.txt", true);
    made.Close();
    EXPECT_FALSE(Exists(scratch / "new.tmp"));
    File check = File::OpenForReading(scratch / "final.txt");
    char text[4] = {};
    check.ReadExact(text, 3);
    EXPECT_EQ(std::string(text), "new");
    check.Close();

    File dropped = folder.CreateNew("dropped.tmp");
    EXPECT_TRUE(folder.RemoveQuietly(dropped, "dropped.tmp"));
    dropped = File();
    EXPECT_FALSE(Exists(scratch / "dropped.tmp"));
}

TEST(FolderWin32, NamesAndKindsThroughTheHandle) {
    ScratchFolder scratch;
    WriteFile(scratch / "a.txt", "a");
    ASSERT_TRUE(CreateDirectoryA((scratch / "sub").c_str(), nullptr));
    const Folder folder = Folder::Open(scratch.Path());
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(folder.KindOf("A.TXT"), Folder::Kind::PlainFile);  // compared as the system compares names
    EXPECT_EQ(folder.KindOf("sub"), Folder::Kind::Directory);
    EXPECT_EQ(folder.KindOf("none"), Folder::Kind::Missing);
    EXPECT_THROW(folder.CreateNew("a.txt"), OsError);
    for (const char* name : {"..", "sub\\x", "sub/x", ""}) EXPECT_THROW(folder.CreateNew(name), OsError) << name;
    EXPECT_FALSE(Exists(scratch / "sub\\x"));
}

// The table that judges names off Windows says what this system says, for
// every unit of the Basic Multilingual Plane.
TEST(NameCaseWin32, PortableTableAgreesWithTheSystem) {
    std::vector<std::string> differences;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const auto system = SystemUpperCase(static_cast<char16_t>(unit));
        const auto portable = PortableUpperCase(static_cast<char16_t>(unit));
        if (system != portable) {
            char text[64];
            std::snprintf(text, sizeof text, "U+%04X: system U+%04X, table U+%04X", unit, unsigned(system),
                          unsigned(portable));
            differences.push_back(text);
        }
    }
    std::string shown;
    for (std::size_t i = 0; i < differences.size() && i < 40; ++i) shown += differences[i] + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:\n" << shown;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A write by name (what /S does beside Setup.exe) replaces an ordinary
// older file, but refuses a hidden or a system one, as CREATE_ALWAYS
// refuses it, and leaves its contents alone.
struct ReplaceCase {
    const char* Name;
    DWORD Attributes;
    bool Replaced;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.Name; }

const ReplaceCase kReplaceCases[] = {
    {"Ordinary", FILE_ATTRIBUTE_NORMAL, true},
    {"Archive", FILE_ATTRIBUTE_ARCHIVE, true},
    {"Hidden", FILE_ATTRIBUTE_HIDDEN, false},
    {"System", FILE_ATTRIBUTE_SYSTEM, false},
    {"HiddenAndSystem", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
};

class ExistingFile : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ExistingFile, IsReplacedOnlyWhenNeitherHiddenNorSystem) {
    const ReplaceCase& c = GetParam();
    ScratchFolder scratch;
    const std::string path = scratch / "readme.txt";
    WriteFile(path, "older contents");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.Attributes));
    ASSERT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              c.Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        << "the file system keeps the attributes";
    if (c.Replaced) {
        WriteFile(path, "new");
        EXPECT_EQ(ReadWhole(path), "new");
    } else {
        EXPECT_THROW(File::CreateForWriting(path), OsError);
        EXPECT_EQ(ReadWhole(path), "older contents");
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Attributes, ExistingFile, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx
