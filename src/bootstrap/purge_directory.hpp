#pragma once
#include <cstdint>
#include <string>

#include "bootstrap/seams.hpp"

namespace vx {

// Deletes every plain file directly in the directory (hidden and system
// ones too) and then removes the directory. Read-only files, files in use
// and sub-directories stay, and with them the directory. Never reports a
// failure: every caller goes on regardless, and only the purge that
// follows learns whether the directory is gone (true). An empty text
// deletes nothing (it must never be completed to a drive root).
bool PurgeDirectory(FileSystem& files, const std::string& directory);

// The purge at the end of an install run, which leaves nothing behind for
// good. A file still held open (a child the second stage left running, a
// virus scanner) keeps the directory; the purge is tried again for at
// most kLeftoverRetry milliseconds, and whatever still remains is handed
// to the queue for deletion at the next restart (FileSystem::DeleteAtRestart),
// its plain files first and the directory last. Reports nothing, like the
// purge.
void PurgeWithoutLeftovers(FileSystem& files, Clock& clock, const std::string& directory);

// Whether the directory the D command opened by the name it was given is
// that folder itself, to be purged: by the attributes its handle shows,
// opened as itself, a directory and no link or other reparse point; and by
// the name's own attributes as its parent lists them, no reparse point
// either (Windows shows a link on the handle, Wine only in the listing).
// Attributes that could not be read (all bits set) are no folder of ours.
inline constexpr std::uint32_t kDirectoryAttribute = 0x10;     // FILE_ATTRIBUTE_DIRECTORY
inline constexpr std::uint32_t kReparsePointAttribute = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
constexpr bool IsTheNamedFolderItself(std::uint32_t handleAttributes, std::uint32_t nameAttributes) {
    return (handleAttributes & (kDirectoryAttribute | kReparsePointAttribute)) == kDirectoryAttribute &&
           (nameAttributes & kReparsePointAttribute) == 0;
}

inline constexpr std::uint32_t kLeftoverRetry = 2000;
inline constexpr std::uint32_t kLeftoverRetryInterval = 250;

}  // namespace vx
