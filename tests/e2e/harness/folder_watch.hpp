#pragma once
// Records the names created and removed in one folder while a run goes
// on, so a case can prove that a short-lived entry (a working folder made
// and purged within milliseconds) existed at all.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file/handle_owners_win32.hpp"

namespace vx::e2e {

struct FolderChange {
    enum class Kind { Added, Removed, Modified, RenamedFrom, RenamedTo, Other };
    Kind Action;
    std::wstring Name;  // relative to the watched folder
};

class FolderWatch {
public:
    // Starts watching file and folder names directly in the folder.
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Everything noticed since the last call, waiting up to settleMs for
    // notifications still on their way.
    std::vector<FolderChange> Changes(DWORD settleMs = 200);

private:
    void Arm();
    OwnedHandle folder_;
    OwnedHandle event_;
    OVERLAPPED overlapped_{};
    std::vector<DWORD> buffer_;  // DWORD-aligned, as the call requires
    bool pending_ = false;
};

// The names that were added, in order.
std::vector<std::wstring> AddedNames(const std::vector<FolderChange>& changes);

}  // namespace vx::e2e
