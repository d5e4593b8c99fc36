#include "bootstrap/purge_directory.hpp"

namespace vx {

void PurgeDirectory(FileSystem& files, const std::string& directory) {
    if (directory.empty()) return;
    std::string dir = directory;
    if (dir.back() != '\\') dir += '\\';
    // Deletion while the enumeration is open; a sub-directory's name goes
    // to the file deletion like any other and simply fails there.
    files.enumerate(dir + "*.*", [&](const std::string& name) {
        if (name != "." && name != "..") files.deleteFile(dir + name);
    });
    try {
        files.removeDirectory(dir);
    } catch (...) {
        // Not empty, missing or in use: the purge is best effort by design.
    }
}

}  // namespace vx
