// The Win32 back end of vx::Folder. The folder is held open (without
// denying others anything) so that it cannot be removed or renamed away
// while the run works in it; names are joined to its path. Reparse points
// (links, junctions) at a name are never followed: files are created only
// where no name exists, and moving or deleting a name acts on the link.

#include <windows.h>

#include "file/folder.hpp"
#include "file/os_error.hpp"

namespace vx {
namespace {

[[noreturn]] void raise(const std::string& what, const std::string& path) {
    const DWORD code = ::GetLastError();
    throw OsError(what + " '" + path + "'", static_cast<std::uint32_t>(code));
}

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder + name : folder + "\\" + name;
}

}  // namespace

Folder Folder::Open(const std::string& path) {
    HANDLE handle = ::CreateFileA(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) raise("cannot open the folder", path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_DIRECTORY);
        raise("cannot open the folder", path);
    }
    return Folder(reinterpret_cast<std::intptr_t>(handle), path);
}

Folder::Folder(Folder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = kNoHandle;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) closeQuietly(handle_);
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = kNoHandle;
    }
    return *this;
}

Folder::~Folder() {
    if (handle_ != kNoHandle) closeQuietly(handle_);
}

void Folder::closeQuietly(Handle handle) noexcept { ::CloseHandle(native(handle)); }

Folder::Kind Folder::kindOf(const std::string& name) const {
    const std::string path = joined(path_, name);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Kind::Missing;
        raise("cannot look at", path);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return Kind::Other;
    return Kind::PlainFile;
}

File Folder::createNew(const std::string& name) const {
    const std::string path = joined(path_, name);
    // CREATE_NEW fails on any existing name, a link included, dangling or not.
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) raise("cannot create", path);
    return File(reinterpret_cast<std::intptr_t>(handle), path);
}

void Folder::rename(const std::string& from, const std::string& to, bool replace) const {
    const std::string target = joined(path_, to);
    if (!::MoveFileExA(joined(path_, from).c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
        raise("cannot rename to", target);
}

void Folder::remove(const std::string& name) const {
    const std::string path = joined(path_, name);
    if (!::DeleteFileA(path.c_str())) raise("cannot remove", path);
}

bool Folder::removeQuietly(const std::string& name) const noexcept {
    return ::DeleteFileA(joined(path_, name).c_str()) != 0;
}

// NTFS journals its folder entries itself; a folder handle cannot be
// flushed for writing without being opened for it.
void Folder::sync() const {}

}  // namespace vx
