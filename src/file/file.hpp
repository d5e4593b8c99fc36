#pragma once
// The file layer: one open file with exact-count reads and writes.
// Paths are byte strings in the platform's narrow encoding: UTF-8 on POSIX;
// on Windows the program's choice (SetPathEncoding), the ANSI code page by
// default, so that Setup.exe's code-page-936 names reach the file system
// through the ANSI (A) APIs unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "file/system_handle.hpp"

namespace vx {

// What tells one state of a file from another, taken through its open
// handle: which file it is (volume and file number) and its size and
// change time. A file replaced, cut, grown or written to shows another.
struct FileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Number = 0;
    std::uint64_t Size = 0;
    std::int64_t ChangeTime = 0;  // in the system's own units
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class File {
public:
    // Opens an existing file for reading only; other processes may still
    // read and write it meanwhile.
    static File OpenForReading(const std::string& path);
    // Opens an existing file for reading and keeps it as it is while open:
    // others may read it, but on Windows no one may write, rename or delete
    // it until it is closed (POSIX has no such sharing: as OpenForReading).
    static File OpenForReadingUnchanged(const std::string& path);
    // Creates the file for writing, or cuts an existing one to length 0.
    static File CreateForWriting(const std::string& path);

    File() = default;  // no file; moves hand the file on
    // Destruction closes quietly if still open.

    bool IsOpen() const noexcept;
    std::uint64_t size() const;
    // The file's identity now (file/file_identity_*.cpp: the package tool's
    // library, not Setup.exe's).
    FileIdentity Identity() const;
    // Moves to an absolute position; past the end is allowed (the next
    // read then fails short), before the start is an OsError.
    void Seek(std::int64_t position);
    // Reads exactly count bytes; fewer raises ShortTransferError.
    void ReadExact(void* buffer, std::size_t count);
    // Reads up to count bytes; returns how many were read (0 at the end).
    std::size_t ReadSome(void* buffer, std::size_t count);
    // Writes exactly count bytes; fewer raises ShortTransferError.
    void WriteExact(const void* buffer, std::size_t count);
    // Waits until what was written is on the disk, so that a rename that
    // follows never gives its name to a file still empty after a crash.
    void Sync();
    // Closes and reports a failure of the close itself.
    void Close();

private:
    friend class Folder;  // opens files relative to an open folder
    explicit File(SystemHandle::Value handle, std::string path) noexcept : handle_(handle), path_(std::move(path)) {}
    // Writes up to count bytes; returns how many were written.
    std::size_t WriteSome(const void* buffer, std::size_t count);
    SystemHandle handle_;
    std::string path_;  // for messages only
};

// True when both paths name one and the same existing file, however each
// is spelt (letter case, another route to the same folder, a link). False
// when either names nothing that can be opened.
bool NameTheSameFile(const std::string& first, const std::string& second);

#ifndef _WIN32
// The names of the entries of the directory dir ("." and ".." left out),
// in the order the system lists them; empty when it cannot be listed.
std::vector<std::string> DirectoryEntryNames(const std::string& dir);
#endif

#ifdef _WIN32
// How the narrow paths given to this layer are read on Windows. Ansi (the
// default): the bytes go to the A APIs as they are, read in the system's
// ANSI code page. Utf8: they are UTF-8, converted to UTF-16 and given to
// the W APIs, so that every name is right whatever the system's code page
// (vxpack, whose names come from the wide command line and the wide folder
// listing). Chosen once by the program before its first file operation,
// as with the system's own SetFileApisToOEM.
enum class PathEncoding { Ansi, Utf8 };
void SetPathEncoding(PathEncoding encoding) noexcept;
PathEncoding CurrentPathEncoding() noexcept;

// The running executable's full path in the ANSI code page, however long:
// a path cut short would name another folder or another program. Raises
// an OsError when the system cannot tell it.
std::string ExecutablePath();
#endif

}  // namespace vx
