// The POSIX back end of vx::Folder: a descriptor of the folder and the
// *at calls relative to it, links never followed.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file/folder.hpp"
#include "file/os_error.hpp"
#include "file/posix_calls.hpp"

namespace vx {
namespace {

using posix::Descriptor;
using posix::RaiseErrno;

// Where messages say a name is.
std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

Folder Folder::Open(const std::string& path) {
    const int fd = posix::OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) RaiseErrno("cannot open the folder", path);
    return Folder(fd, path);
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
    int fd;
    do {
        fd = ::openat(Descriptor(handle_.get()), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) RaiseErrno("cannot create", Joined(path_, name));
    return File(fd, Joined(path_, name));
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

void Folder::Remove(const std::string& name) const {
    if (::unlinkat(Descriptor(handle_.get()), name.c_str(), 0) != 0) RaiseErrno("cannot remove", Joined(path_, name));
}

bool Folder::RemoveQuietly(const std::string& name) const noexcept {
    return ::unlinkat(Descriptor(handle_.get()), name.c_str(), 0) == 0;
}

void Folder::Sync() const {
    // Some file systems cannot sync a folder at all; their entries are
    // then as durable as they get.
    if (::fsync(Descriptor(handle_.get())) != 0 && errno != EINVAL && errno != EROFS) RaiseErrno("cannot write", path_);
}

}  // namespace vx
