#include "bootstrap/purge_directory.hpp"

#include "file/path.hpp"

namespace vx {

void PurgeDirectory(FileSystem& files, const std::string& directory) {
    if (directory.empty()) return;
    std::string dir;
    try {
        dir = WithClosingSeparator(directory, files.PathCodePage());
    } catch (const BrokenPathError&) {
        return;  // no text of the system's code page: it names no folder of ours
    }
    // Not listed by ANSI names: those are the system's best fit of the real
    // ones, and a name such as "．．＼x" would come back as "..\x", a file
    // beside the directory.
    files.DeleteFilesIn(dir);
    try {
        files.RemoveEmptyDirectory(dir);
    } catch (...) {
        // Not empty, missing or in use: the purge is best effort by design.
    }
}

void PurgeWithoutLeftovers(FileSystem& files, Clock& clock, const std::string& directory) {
    PurgeDirectory(files, directory);
    if (directory.empty() || !files.IsDirectory(directory)) return;

    // Whoever holds a file usually lets go within moments; the retries
    // never take the run past the bound, however the pauses fall.
    const std::uint32_t start = clock.TickCount();
    while (static_cast<std::uint32_t>(clock.TickCount() - start) + kLeftoverRetryInterval <= kLeftoverRetry) {
        clock.Sleep(kLeftoverRetryInterval);
        PurgeDirectory(files, directory);
        if (!files.IsDirectory(directory)) return;
    }

    // The system deletes queued entries in the order they were queued, so
    // the directory comes after everything in it.
    files.DeleteAtRestart(directory);
}

}  // namespace vx
