// The Win32 back end of vx::Folder, its paths read as vx::File reads them
// (SetPathEncoding). The folder is held open (without
// denying others anything) so that it cannot be removed or renamed away
// while the run works in it; names are joined to its path. Reparse points
// (links, junctions) at a name are never followed: files are created only
// where no name exists, and moving or deleting a name acts on the link.

#include <windows.h>

#include "file/folder.hpp"
#include "file/os_error.hpp"
#include "file/path_win32.hpp"

namespace vx {
namespace {

[[noreturn]] void Raise(const std::string& what, const std::string& path) {
    const DWORD code = ::GetLastError();
    throw OsError(what + " '" + path + "'", static_cast<std::uint32_t>(code));
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + "\\" + name;
}

}  // namespace

Folder Folder::Open(const std::string& path) {
    HANDLE handle = win32::CreateFileIn(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) Raise("cannot open the folder", path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_DIRECTORY);
        Raise("cannot open the folder", path);
    }
    return Folder(reinterpret_cast<std::intptr_t>(handle), path);
}

Folder::Kind Folder::KindOf(const std::string& name) const {
    const std::string path = Joined(path_, name);
    const DWORD attributes = win32::FileAttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Kind::Missing;
        Raise("cannot look at", path);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return Kind::Other;
    return Kind::PlainFile;
}

File Folder::CreateNew(const std::string& name) const {
    const std::string path = Joined(path_, name);
    // CREATE_NEW fails on any existing name, a link included, dangling or not.
    HANDLE handle = win32::CreateFileIn(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) Raise("cannot create", path);
    return File(reinterpret_cast<std::intptr_t>(handle), path);
}

void Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
    const std::string target = Joined(path_, to);
    if (!win32::MoveFileIn(Joined(path_, from), target, replace ? MOVEFILE_REPLACE_EXISTING : 0))
        Raise("cannot rename to", target);
}

void Folder::Remove(const std::string& name) const {
    const std::string path = Joined(path_, name);
    if (!win32::DeleteFileIn(path)) Raise("cannot remove", path);
}

bool Folder::RemoveQuietly(const std::string& name) const noexcept {
    return win32::DeleteFileIn(Joined(path_, name)) != 0;
}

// NTFS journals its folder entries itself; a folder handle cannot be
// flushed for writing without being opened for it.
void Folder::Sync() const {}

}  // namespace vx
