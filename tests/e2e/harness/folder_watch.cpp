/*
 * Watches one folder for name changes through one overlapped ReadDirectoryChangesW request, which
 * the constructor arms and Changes re-arms after each completed batch. Completion is signalled
 * through a manual-reset event, and while pending_ is true the system may still write into buffer_
 * and overlapped_, so both must stay in place until the destructor has cancelled the request and
 * waited for it.
 */
#include "harness/folder_watch.hpp"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "harness/texts.hpp"

namespace vx::e2e {
namespace {

FolderChange::Kind ActionOf(DWORD action) {
    switch (action) {
    case FILE_ACTION_ADDED: return FolderChange::Kind::Added;
    case FILE_ACTION_REMOVED: return FolderChange::Kind::Removed;
    case FILE_ACTION_MODIFIED: return FolderChange::Kind::Modified;
    case FILE_ACTION_RENAMED_OLD_NAME: return FolderChange::Kind::RenamedFrom;
    case FILE_ACTION_RENAMED_NEW_NAME: return FolderChange::Kind::RenamedTo;
    default: return FolderChange::Kind::Other;
    }
}

}  // namespace

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, FILE_FLAG_OVERLAPPED lets
// the read complete through the event, and the wide sharing leaves the program under test free to
// create, rename and delete entries in the folder.
FolderWatch::FolderWatch(const std::filesystem::path& folder)
    : folder_(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr)),
      event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      buffer_(16384) {
    if (!folder_ || !event_)
        throw std::runtime_error(LastErrorText("cannot watch " + ToUtf8(folder.wstring())));
    Arm();
}

// Cancelling only requests the end, so the wait for the request to finish keeps the system from
// writing into members that are about to be freed.
FolderWatch::~FolderWatch() {
    if (pending_) {
        CancelIo(folder_.get());
        DWORD ignored = 0;
        GetOverlappedResult(folder_.get(), &overlapped_, &ignored, TRUE);
    }
}

void FolderWatch::Arm() {
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    ResetEvent(event_.get());
    // The length is in bytes: 16384 DWORDs give a 65536-byte buffer. FALSE watches only the
    // folder's direct entries, not its subfolders.
    if (!ReadDirectoryChangesW(folder_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof(DWORD)), FALSE,
                               FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, nullptr, &overlapped_,
                               nullptr))
        throw std::runtime_error(LastErrorText("ReadDirectoryChangesW"));
    pending_ = true;
}

std::vector<FolderChange> FolderWatch::Changes(DWORD settleMs) {
    std::vector<FolderChange> found;
    // Each pass waits up to settleMs again, so the call returns only after a full settleMs with no
    // completion; a steady stream of changes keeps it looping.
    while (WaitForSingleObject(event_.get(), settleMs) == WAIT_OBJECT_0) {
        DWORD bytes = 0;
        const BOOL done = GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE);
        pending_ = false;
        // A successful completion with zero bytes means the changes did not fit the buffer; that
        // batch yields no entries and the watch is simply re-armed.
        if (done && bytes > 0) {
            const auto* base = reinterpret_cast<const unsigned char*>(buffer_.data());
            for (std::size_t offset = 0;;) {
                FILE_NOTIFY_INFORMATION info;
                // Only the fixed header is copied out, to an aligned local. FileNameLength counts
                // bytes and the name has no terminator, so a length of 10 gives a five-character
                // name.
                std::memcpy(&info, base + offset, offsetof(FILE_NOTIFY_INFORMATION, FileName));
                std::wstring name(info.FileNameLength / sizeof(wchar_t), L'\0');
                std::memcpy(name.data(), base + offset + offsetof(FILE_NOTIFY_INFORMATION, FileName),
                            info.FileNameLength);
                found.push_back({ActionOf(info.Action), name});
                if (info.NextEntryOffset == 0) break;
                offset += info.NextEntryOffset;
            }
        }
        // Re-arming before the next wait lets the directory handle queue the changes that happen
        // meanwhile.
        Arm();
    }
    return found;
}

std::vector<std::wstring> AddedNames(const std::vector<FolderChange>& changes) {
    std::vector<std::wstring> names;
    for (const auto& change : changes)
        if (change.Action == FolderChange::Kind::Added) names.push_back(change.Name);
    return names;
}

}  // namespace vx::e2e
