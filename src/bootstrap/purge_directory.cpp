#include "bootstrap/purge_directory.hpp"

#include "file/path.hpp"

namespace vx {

void PurgeDirectory(FileSystem& files, const std::string& directory) {
    if (directory.empty()) return;
    std::string dir;
    try {
        dir = WithClosingSeparator(directory, files.pathCodePage());
    } catch (const BrokenPathError&) {
        return;  // no text of the system's code page: it names no folder of ours
    }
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
