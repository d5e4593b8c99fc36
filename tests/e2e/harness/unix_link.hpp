#pragma once
// Links for the cases about a folder reached through one. Wine cannot make
// a junction; it follows a Unix symbolic link as Windows follows one, and
// lists its name with FILE_ATTRIBUTE_REPARSE_POINT.

#include <filesystem>

namespace vx::e2e {

// Puts a Unix symbolic link at link, to target; false when it could not.
bool LinkAsWineDoes(const std::filesystem::path& link, const std::filesystem::path& target);

// Removes the link itself, from the Unix side: Wine takes it for the folder
// it leads to and removes neither.
void RemoveUnixLink(const std::filesystem::path& link);

}  // namespace vx::e2e
