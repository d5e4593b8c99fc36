// The POSIX back end of vx::File: plain descriptors, errno as the code.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

#include "file/file.hpp"
#include "file/os_error.hpp"
#include "file/posix_calls.hpp"

namespace vx {

int posix::OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void posix::RaiseErrno(const std::string& what, const std::string& path) {
    throw OsError(what, path, static_cast<std::uint32_t>(errno));
}

namespace {

using posix::Descriptor;
using posix::OpenRetrying;
using posix::RaiseErrno;

}  // namespace

// On POSIX a directory opens read-only without error, so fstat is used to refuse it; if fstat
// itself fails the descriptor is kept and returned.
File File::OpenForReading(const std::string& path) {
    const int fd = OpenRetrying(path.c_str(), O_RDONLY, 0);
    if (fd < 0) RaiseErrno("cannot open", path);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        // Set only after close, which may itself overwrite errno, because RaiseErrno reads errno
        // when it throws.
        errno = EISDIR;
        RaiseErrno("cannot open", path);
    }
    return File(fd, path);
}

// Here the same as OpenForReading: no sharing restriction is applied to the descriptor.
File File::OpenForReadingUnchanged(const std::string& path) { return OpenForReading(path); }

File File::CreateForWriting(const std::string& path) {
    // An existing file is truncated to zero; the 0666 mode is reduced by the process umask.
    const int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) RaiseErrno("cannot create", path);
    return File(fd, path);
}

void SystemHandle::CloseQuietly(Value value) noexcept { ::close(Descriptor(value)); }

std::uint64_t File::size() const {
    struct stat info {};
    if (::fstat(Descriptor(handle_.get()), &info) != 0) RaiseErrno("cannot size", path_);
    return static_cast<std::uint64_t>(info.st_size);
}

void File::Seek(std::int64_t position) {
    // A negative offset is refused up front with EINVAL, so the message names the cause instead of
    // whatever lseek reports.
    if (position < 0) {
        errno = EINVAL;
        RaiseErrno("cannot position before the start of", path_);
    }
    if (::lseek(Descriptor(handle_.get()), static_cast<off_t>(position), SEEK_SET) < 0)
        RaiseErrno("cannot position", path_);
}

std::size_t File::ReadSome(void* buffer, std::size_t count) {
    for (;;) {
        // A short count is returned as it is and 0 means end of file; only an EINTR interruption
        // is retried.
        const ssize_t got = ::read(Descriptor(handle_.get()), buffer, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) RaiseErrno("cannot read", path_);
    }
}

std::size_t File::WriteSome(const void* buffer, std::size_t count) {
    for (;;) {
        // Partial writes are returned to the caller, who must loop to write the rest.
        const ssize_t put = ::write(Descriptor(handle_.get()), buffer, count);
        if (put >= 0) return static_cast<std::size_t>(put);
        if (errno != EINTR) RaiseErrno("cannot write", path_);
    }
}

void File::Sync() {
    if (::fsync(Descriptor(handle_.get())) != 0) RaiseErrno("cannot write", path_);
}

void File::Close() {
    if (!handle_.IsOpen()) return;
    // Released before closing, so the handle never closes the descriptor again even when close
    // fails.
    const int fd = Descriptor(handle_.release());
    if (::close(fd) != 0 && errno != EINTR) RaiseErrno("cannot close", path_);
}

bool NameTheSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    // stat follows links, so a link and its target compare equal; if either name cannot be stat'ed
    // the answer is false.
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::vector<std::string> DirectoryEntryNames(const std::string& dir) {
    std::vector<std::string> names;
    // An empty dir lists the current directory; closedir runs when listing leaves scope.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    // A folder that cannot be opened yields an empty list, not an error.
    if (!listing) return names;
    while (const dirent* item = ::readdir(listing.get())) {
        const std::string_view name = item->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

}  // namespace vx
