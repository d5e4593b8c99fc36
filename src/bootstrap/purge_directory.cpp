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

void PurgeWithoutLeftovers(FileSystem& files, Clock& clock, const std::string& directory) {
    PurgeDirectory(files, directory);
    if (directory.empty() || !files.isDirectory(directory)) return;

    // Whoever holds a file usually lets go within moments; the retries
    // never take the run past the bound, however the pauses fall.
    const std::uint32_t start = clock.tickCount();
    while (static_cast<std::uint32_t>(clock.tickCount() - start) + kLeftoverRetryInterval <= kLeftoverRetry) {
        clock.sleep(kLeftoverRetryInterval);
        PurgeDirectory(files, directory);
        if (!files.isDirectory(directory)) return;
    }

    // The system deletes queued entries in the order they were queued, so
    // the directory comes after everything in it.
    std::string dir = directory;
    if (dir.back() != '\\') dir += '\\';
    files.enumerate(dir + "*.*", [&](const std::string& name) {
        if (name != "." && name != ".." && files.isPlainFile(dir + name)) files.deleteAtRestart(dir + name);
    });
    files.deleteAtRestart(dir.substr(0, dir.size() - 1));
}

}  // namespace vx
