/*
 * Gives each e2e case a scratch folder under the temp folder at vx-e2e, then the process id, then
 * the case name. The folder is emptied on creation and removed on destruction unless the current
 * test failed. The helpers copy, write, read and query files relative to it. Snapshots map each
 * relative path to its attributes, size and content hash, recursively, so that trees taken before
 * and after a run can be compared; Describe prints a snapshot for a failure message.
 */
#include "harness/case_folder.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "file/handle_owners_win32.hpp"
#include "harness/texts.hpp"

namespace fs = std::filesystem;

namespace vx::e2e {
namespace {

// The 64-bit FNV-1a hash: order-sensitive and enough to notice changed contents, but not
// cryptographic.
std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + ToUtf8(file.wstring()));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder that cannot be listed adds nothing, so a missing folder and an empty one give the same
// snapshot.
void SnapshotInto(const fs::path& folder, const std::wstring& prefix, FolderSnapshot& into) {
    WIN32_FIND_DATAW found{};
    OwnedFind find(FindFirstFileW((folder / L"*").c_str(), &found));
    if (!find) return;
    do {
        const std::wstring name = found.cFileName;
        // Skipping these stops the recursion from revisiting the folder itself or its parent.
        if (name == L"." || name == L"..") continue;
        FileFingerprint print;
        print.Attributes = found.dwFileAttributes;
        const std::wstring relative = prefix + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders are recorded with attributes only, then descended with a backslash-ended
            // prefix, so a nested file appears as a\b.txt.
            into[relative] = print;
            SnapshotInto(folder / name, relative + L"\\", into);
        } else {
            // A high half of 1 and a low half of 16 give 4294967312.
            print.Size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            print.ContentHash = Fnv1a(ReadWhole(folder / name));
            into[relative] = print;
        }
    } while (FindNextFileW(find.get(), &found));
}

}  // namespace

fs::path ToWindowsPath(std::string_view hostPath) {
    std::wstring path = FromAscii(hostPath);
    // Only absolute host paths change: /build/Setup.exe becomes Z:\build\Setup.exe; other paths
    // pass through unchanged.
    if (!path.empty() && path.front() == L'/') {
        std::replace(path.begin(), path.end(), L'/', L'\\');
        path = L"Z:" + path;
    }
    return fs::path(path);
}

fs::path RunRoot() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // GetTempPathW returns the size it needs when the buffer is too small, so a length above
    // MAX_PATH means the path did not fit.
    if (length == 0 || length > MAX_PATH) throw std::runtime_error(LastErrorText("GetTempPathW"));
    // The process id keeps concurrent runs apart.
    return fs::path(buffer) / L"vx-e2e" / std::to_wstring(GetCurrentProcessId());
}

void RemoveTree(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // An absent path is not an error, so removing a missing tree does nothing.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Clears read-only and other attributes so the delete or removal below is not refused; the
    // attributes read before still decide file or folder.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!DeleteFileW(path.c_str())) throw std::runtime_error(LastErrorText("cannot delete " + ToUtf8(path.wstring())));
        return;
    }
    std::vector<fs::path> children;
    {
        WIN32_FIND_DATAW found{};
        OwnedFind find(FindFirstFileW((path / L"*").c_str(), &found));
        if (find) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") children.push_back(path / name);
            } while (FindNextFileW(find.get(), &found));
        }
    }
    for (const auto& child : children) RemoveTree(child);
    if (!RemoveDirectoryW(path.c_str())) throw std::runtime_error(LastErrorText("cannot remove " + ToUtf8(path.wstring())));
}

FolderSnapshot SnapshotOf(const fs::path& folder) {
    FolderSnapshot snapshot;
    SnapshotInto(folder, L"", snapshot);
    return snapshot;
}

std::string Describe(const FolderSnapshot& snapshot) {
    std::string lines;
    for (const auto& [name, print] : snapshot) {
        lines += "  " + ToUtf8(name);
        if (print.Attributes & FILE_ATTRIBUTE_DIRECTORY) lines += "\\";
        else lines += " (" + std::to_string(print.Size) + " bytes)";
        // An entry prints like "  a.txt (12 bytes) attributes 0x20".
        lines += " attributes 0x" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(print.Attributes));
            return std::string(hex);
        }() + "\n";
    }
    return lines.empty() ? "  (empty)\n" : lines;
}

CaseFolder::CaseFolder(std::wstring_view name) : root_(RunRoot() / name) {
    // Clears what an earlier case of the same name left behind.
    RemoveTree(root_);
    fs::create_directories(root_);
}

CaseFolder::~CaseFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test info, and the folder counts as not failed.
    const bool failed = test != nullptr && test->result() != nullptr && test->result()->Failed();
    if (failed) {
        std::printf("case folder kept: %s\n", ToUtf8(root_.wstring()).c_str());
        return;
    }
    // Removal errors are printed rather than thrown, since this is a destructor.
    try {
        RemoveTree(root_);
        // Fails while other cases' folders remain, leaving the run's root in place; the result is
        // not checked.
        RemoveDirectoryW(root_.parent_path().c_str());  // the run's root, once it is empty
    } catch (const std::exception& error) {
        std::printf("case folder not removed: %s\n", error.what());
    }
}

fs::path CaseFolder::CopyProgram(std::string_view hostPath, std::wstring_view relative) {
    const fs::path from = ToWindowsPath(hostPath);
    const fs::path to = Path(relative);
    // FALSE lets the copy overwrite an existing file.
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
        throw std::runtime_error(LastErrorText("cannot copy " + ToUtf8(from.wstring())));
    return to;
}

fs::path CaseFolder::WriteFile(std::wstring_view relative, std::string_view bytes) {
    const fs::path file = Path(relative);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + ToUtf8(file.wstring()));
    return file;
}

fs::path CaseFolder::MakeDirectory(std::wstring_view relative) {
    const fs::path folder = Path(relative);
    // Creates any missing parents; an existing folder is not an error.
    fs::create_directories(folder);
    return folder;
}

void CaseFolder::SetAttributes(std::wstring_view relative, DWORD attributes) {
    if (!SetFileAttributesW(Path(relative).c_str(), attributes))
        throw std::runtime_error(LastErrorText("SetFileAttributesW"));
}

std::string CaseFolder::ReadFile(std::wstring_view relative) const { return ReadWhole(Path(relative)); }

// A missing path gives false here and in IsDirectory and Exists.
bool CaseFolder::IsFile(std::wstring_view relative) const {
    const DWORD attributes = GetFileAttributesW(Path(relative).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CaseFolder::IsDirectory(std::wstring_view relative) const {
    const DWORD attributes = GetFileAttributesW(Path(relative).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CaseFolder::Exists(std::wstring_view relative) const {
    return GetFileAttributesW(Path(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> CaseFolder::List(std::wstring_view relative) const { return NamesIn(Path(relative)); }

std::vector<std::wstring> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    OwnedFind find(FindFirstFileW((folder / L"*").c_str(), &found));
    if (!find) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.get(), &found));
    // Sorted, so callers get the same order whatever order the file system lists in; a missing
    // folder gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

FolderSnapshot CaseFolder::Snapshot(std::wstring_view relative) const { return SnapshotOf(Path(relative)); }

}  // namespace vx::e2e
