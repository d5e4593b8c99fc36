#include "bootstrap/purge_directory.hpp"

#include "file/path.hpp"

namespace vx {

bool PurgeDirectory(FileSystem& files, const std::string& directory) {
    if (directory.empty()) return false;
    std::string dir;
    try {
        dir = WithClosingSeparator(directory, files.PathCodePage());
    } catch (const BrokenPathError&) {
        return false;  // no text of the system's code page: it names no folder of ours
    }
    // Not listed by ANSI names: those are the system's best fit of the real
    // ones, and a name such as "．．＼x" would come back as "..\x", a file
    // beside the directory.
    files.DeleteFilesIn(dir);
    try {
        files.RemoveEmptyDirectory(dir);
        return true;
    } catch (...) {
        // Not empty, missing or in use: the purge is best effort by design.
        return false;
    }
}

void PurgeWithoutLeftovers(FileSystem& files, Clock& clock, const std::string& directory) {
    // Whether it is gone is the removal's answer, not a look at its name:
    // the directory is held until then, and its name is the user's.
    if (PurgeDirectory(files, directory) || directory.empty()) return;

    // Whoever holds a file usually lets go within moments; the retries
    // never take the run past the bound, however the pauses fall.
    const std::uint32_t start = clock.TickCount();
    while (static_cast<std::uint32_t>(clock.TickCount() - start) + kLeftoverRetryInterval <= kLeftoverRetry) {
        clock.Sleep(kLeftoverRetryInterval);
        if (PurgeDirectory(files, directory)) return;
    }

    // The system deletes queued entries in the order they were queued, so
    // the directory comes after everything in it; what may be queued at all
    // is the file system's to judge.
    files.DeleteAtRestart(directory);
}

}  // namespace vx
