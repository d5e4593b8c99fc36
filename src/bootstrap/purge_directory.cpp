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
    // Not listed by ANSI names: those are the system's best fit of the real
    // ones, and a name such as "．．＼x" would come back as "..\x", a file
    // beside the directory.
    files.deleteFilesIn(dir);
    try {
        files.removeDirectory(dir);
    } catch (...) {
        // Not empty, missing or in use: the purge is best effort by design.
    }
}

}  // namespace vx
