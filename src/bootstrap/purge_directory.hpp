#pragma once
#include <string>

#include "bootstrap/seams.hpp"

namespace vx {

// Deletes every plain file directly in the directory (hidden and system
// ones too) and then removes the directory. Read-only files, files in use
// and sub-directories stay, and with them the directory. Never reports a
// failure: every caller goes on regardless. An empty text deletes nothing
// (it must never be completed to a drive root).
void PurgeDirectory(FileSystem& files, const std::string& directory);

}  // namespace vx
