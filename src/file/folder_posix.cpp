// The POSIX back end of vx::Folder: a descriptor of the folder and the
// *at calls relative to it, links never followed. CreateNew's files are
// held under flock, which stays with the open file until its last
// descriptor closes and goes with the process however it ends.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "file/folder.hpp"
#include "file/os_error.hpp"
#include "file/path.hpp"
#include "file/posix_calls.hpp"

namespace vx {
namespace {

using posix::Descriptor;
using posix::RaiseErrno;

// Where messages say a name is.
std::string Joined(const std::string& folder, const std::string& name) {
    return JoinPath(folder, name, PathCodePage(), '/');
}

// A file made without a name and locked before it gets one, so that no
// other run ever finds it under its name unheld. Nothing when the file
// system or the kernel cannot (errno EEXIST: the name is taken, even by a
// dangling link, as O_EXCL would say); the caller then creates by name.
SystemHandle CreateLockedBeforeNamed(int folder, const char* name) {
#if defined(O_TMPFILE)
    int fd;
    do {
        fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    SystemHandle unnamed(fd);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return {};
    // Named through /proc, which needs no privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) != 0) return {};
    return unnamed;
#else
    (void)folder;
    (void)name;
    errno = ENOSYS;
    return {};
#endif
}

}  // namespace

Folder Folder::Open(const std::string& path) {
    const int fd = posix::OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) RaiseErrno("cannot open the folder", path);
    return Folder(fd, path);
}

std::vector<std::string> Folder::Names() const {
    // A descriptor of its own for the listing, opened through the held one.
    const int fd = ::openat(Descriptor(handle_.get()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) RaiseErrno("cannot list", path_);
    DIR* opened = ::fdopendir(fd);
    if (opened == nullptr) {
        ::close(fd);
        RaiseErrno("cannot list", path_);
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opened, ::closedir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    if (errno != 0) RaiseErrno("cannot list", path_);
    return names;
}

Folder::Kind Folder::KindOf(const std::string& name) const {
    struct stat info {};
    if (::fstatat(Descriptor(handle_.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Kind::Missing;
        RaiseErrno("cannot look at", Joined(path_, name));
    }
    if (S_ISLNK(info.st_mode)) return Kind::Link;
    if (S_ISDIR(info.st_mode)) return Kind::Directory;
    if (S_ISREG(info.st_mode)) return Kind::PlainFile;
    return Kind::Other;
}

File Folder::CreateNew(const std::string& name) const {
    const int folder = Descriptor(handle_.get());
    SystemHandle made = CreateLockedBeforeNamed(folder, name.c_str());
    if (!made.IsOpen()) {
        if (errno == EEXIST) RaiseErrno("cannot create", Joined(path_, name));
        int fd;
        do {
            fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) RaiseErrno("cannot create", Joined(path_, name));
        made = SystemHandle(fd);
        // Named first and locked at once after: the shortest window this
        // file system allows. One without these locks leaves the file
        // unheld, and RemoveIfUnheld then keeps every such file.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    return File(made.release(), Joined(path_, name));
}

File Folder::Hold(const File& file) const {
    // A duplicate shares the open file, and so its lock.
    const int fd = ::fcntl(Descriptor(file.handle_.get()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) RaiseErrno("cannot open", file.path_);
    return File(fd, file.path_);
}

void Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
    const int fd = Descriptor(handle_.get());
    if (replace) {
        if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0) RaiseErrno("cannot rename to", Joined(path_, to));
        return;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS) RaiseErrno("cannot rename to", Joined(path_, to));
#endif
    // A second name that cannot replace anything, then the first one away.
    if (::linkat(fd, from.c_str(), fd, to.c_str(), 0) != 0) RaiseErrno("cannot rename to", Joined(path_, to));
    ::unlinkat(fd, from.c_str(), 0);
}

void Folder::Rename(const File&, const std::string& from, const std::string& to, bool replace) const {
    // The lock goes with the file, whatever its name.
    Rename(from, to, replace);
}

void Folder::Remove(const std::string& name) const {
    if (::unlinkat(Descriptor(handle_.get()), name.c_str(), 0) != 0) RaiseErrno("cannot remove", Joined(path_, name));
}

bool Folder::RemoveQuietly(const std::string& name) const noexcept {
    return ::unlinkat(Descriptor(handle_.get()), name.c_str(), 0) == 0;
}

bool Folder::RemoveQuietly(const File&, const std::string& name) const noexcept { return RemoveQuietly(name); }

bool Folder::RemoveIfUnheld(const std::string& name) const noexcept {
    const int folder = Descriptor(handle_.get());
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const SystemHandle closing(fd);
    struct stat opened {};
    struct stat named {};
    // Held: the lock is taken. Unsupported: nothing tells, so it stays.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    // The name must still be the file locked: only what was found free goes.
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino)
        return false;
    return ::unlinkat(folder, name.c_str(), 0) == 0;
}

void Folder::Sync() const {
    // Some file systems cannot sync a folder at all; their entries are
    // then as durable as they get.
    if (::fsync(Descriptor(handle_.get())) != 0 && errno != EINVAL && errno != EROFS) RaiseErrno("cannot write", path_);
}

}  // namespace vx
