#pragma once
// A fresh folder per end-to-end case: the source folder that Setup.exe is
// copied into, a private temporary folder for the run, and helpers to lay
// out, read back and fingerprint files there. All paths are UTF-16; the
// cases use ASCII names, so the program's narrow APIs see the same names.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vx::e2e {

// A host path as the harness gets it from the build (a POSIX path under
// Wine, where drive Z: is the root) turned into a Windows path; Windows
// paths pass unchanged.
std::filesystem::path ToWindowsPath(std::string_view hostPath);

// The root under which every case of this test process gets its folder:
// the process's temporary directory + "vx-e2e\<process id>".
std::filesystem::path RunRoot();

// One file's fingerprint: size, attributes and a hash of the content.
struct FileFingerprint {
    std::uint64_t Size = 0;
    DWORD Attributes = 0;
    std::uint64_t ContentHash = 0;  // FNV-1a 64 over the bytes; 0 for directories
    bool operator==(const FileFingerprint&) const = default;
};
// Every entry under a folder, by path relative to it ("sub\file").
using FolderSnapshot = std::map<std::wstring, FileFingerprint>;

class CaseFolder {
public:
    // Makes <RunRoot>\<name> afresh (an earlier one of that name is removed).
    explicit CaseFolder(std::wstring_view name);
    // Removes the folder when the case passed; keeps it for inspection
    // (and says where) when it failed.
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Path(std::wstring_view relative) const { return root_ / relative; }

    // Copies a program (a host or Windows path) in under the given name
    // and returns its new path.
    std::filesystem::path CopyProgram(std::string_view hostPath, std::wstring_view relative);
    std::filesystem::path WriteFile(std::wstring_view relative, std::string_view bytes);
    std::filesystem::path MakeDirectory(std::wstring_view relative);
    void SetAttributes(std::wstring_view relative, DWORD attributes);

    std::string ReadFile(std::wstring_view relative) const;
    bool IsFile(std::wstring_view relative) const;
    bool IsDirectory(std::wstring_view relative) const;
    bool Exists(std::wstring_view relative) const;
    // Names in a folder (no "." or ".."), sorted; empty when it is missing.
    std::vector<std::wstring> List(std::wstring_view relative = L"") const;
    FolderSnapshot Snapshot(std::wstring_view relative = L"") const;

private:
    std::filesystem::path root_;
};

// Names in any folder (no "." or ".."), sorted; empty when it is missing.
std::vector<std::wstring> NamesIn(const std::filesystem::path& folder);
// Removes a tree even when it holds read-only, hidden or system files.
void RemoveTree(const std::filesystem::path& path);
// A folder snapshot, given any path.
FolderSnapshot SnapshotOf(const std::filesystem::path& folder);
// A snapshot as lines, for failure messages.
std::string Describe(const FolderSnapshot& snapshot);

}  // namespace vx::e2e
