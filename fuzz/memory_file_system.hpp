#pragma once
// The file system the fuzzers run on: a POSIX-like tree held in memory,
// with vx::File's members defined over it (memory_file_system.cpp takes the
// place of file_posix.cpp in the fuzz tree). The code under test opens,
// creates, reads and writes through vx::File exactly as it does on disk,
// at memory speed. Paths are resolved one component at a time, as the
// kernel resolves them: "." and ".." step as they would, a missing folder
// or a file on the way fails, and ".." at the root stays there, so a name
// that would climb out of its folder on disk climbs out here too and the
// snapshot of the whole tree shows where it went.
//
// One tree per process, emptied by Reset; no thread may touch it but the
// fuzzer's.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace vx::fuzz {

struct Node {
    enum class Kind { File, Directory };
    Kind Type;
    std::string Contents;  // files only
    bool operator==(const Node&) const = default;
};

// Every entry of the tree by its path from the root ('/'-separated, no
// leading '/'): "source", "source/_SETUP.LST", ...
using Snapshot = std::map<std::string, Node>;

namespace memory {

// The root folder alone; every file still open is forgotten, and the
// limit on writes is lifted.
void Reset();
// Set-up of a case; a failure ends the process (the fuzzer's own fault).
void MakeDirectory(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

Snapshot TakeSnapshot();

// From now on, writes fail as on a full disk (ENOSPC) once bytes more
// bytes in all have been written; the part that fits is written first.
void LimitWrites(std::uint64_t bytes);

// Files opened through vx::File and not yet closed.
std::size_t OpenFileCount();

}  // namespace memory
}  // namespace vx::fuzz
