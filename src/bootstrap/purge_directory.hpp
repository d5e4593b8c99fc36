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

inline constexpr std::uint32_t kLeftoverRetry = 2000;
inline constexpr std::uint32_t kLeftoverRetryInterval = 250;

}  // namespace vx
