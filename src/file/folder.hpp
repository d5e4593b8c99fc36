#pragma once
// An open folder, and the files in it named relative to it. The folder is
// held open for the whole of a run (on Windows without delete sharing, so
// that it cannot be renamed or removed meanwhile), and every name is
// looked up, created, renamed and removed relative to that handle, never
// joined to the folder's path: a folder swapped for a link to somewhere
// else after it was opened is never written through. Names that are links
// are never followed: a link at a name is replaced or removed itself,
// never what it points to.
//
// Names are single path components (no separators) in the platform's
// narrow encoding, like the paths of vx::File.

#include <cstdint>
#include <string>
#include <vector>

#include "file/file.hpp"
#include "file/system_handle.hpp"

namespace vx {

class Folder {
public:
    // What a name in the folder is, seen without following a link.
    enum class Kind { Missing, PlainFile, Link, Directory, Other };

    // Opens an existing folder; raises an OsError when path names none.
    static Folder Open(const std::string& path);

    Folder() = default;  // no folder; moves hand the folder on

    const std::string& Path() const noexcept { return path_; }
    // The names the folder holds now ("." and ".." left out).
    std::vector<std::string> Names() const;
    Kind KindOf(const std::string& name) const;
    // Creates a plain file that must not exist yet, not even as a link
    // (dangling or not): an existing name is an OsError. The file is held
    // as in use while any handle to it is open: on Windows without delete
    // sharing (the handle itself may rename and remove it), on POSIX under
    // an exclusive advisory lock (flock). RemoveIfUnheld leaves it alone.
    File CreateNew(const std::string& name) const;
    // A second handle to a file CreateNew made: the file stays held until
    // this one is closed too, whatever becomes of the first.
    File Hold(const File& file) const;
    // Gives the file from its name to. With replace, whatever stands at to
    // (a file or a link, never a folder) is replaced in one step; without,
    // an existing name at to is an OsError and nothing moves.
    void Rename(const std::string& from, const std::string& to, bool replace) const;
    // The same for a file made by CreateNew and still open as held: it is
    // moved through that handle, so it stays in use up to its new name.
    void Rename(const File& held, const std::string& from, const std::string& to, bool replace) const;
    // Removes a plain file or a link (never what the link points to).
    void Remove(const std::string& name) const;
    // The same, reporting by its result only: for clean-up.
    bool RemoveQuietly(const std::string& name) const noexcept;
    // The same for a file made by CreateNew and still open as held.
    bool RemoveQuietly(const File& held, const std::string& name) const noexcept;
    // Removes the plain file name only when no process holds it as
    // CreateNew's files are held; true when it was removed. A file in use,
    // a link, a folder or a name that cannot be opened stays.
    bool RemoveIfUnheld(const std::string& name) const noexcept;
    // Makes the folder's entries (creations, renames, removals) durable.
    void Sync() const;

private:
    Folder(SystemHandle::Value handle, std::string path) noexcept : handle_(handle), path_(std::move(path)) {}
    SystemHandle handle_;
    std::string path_;
};

}  // namespace vx
