// The POSIX half of File::Identity: the device, inode, size and status
// change time that fstat reports. The change time moves on every write,
// even one that keeps the size and resets the modification time.

#include <sys/stat.h>

#include "file/file.hpp"
#include "file/posix_calls.hpp"

namespace vx {

FileIdentity File::Identity() const {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_.get()), &info) != 0) posix::RaiseErrno("cannot inspect", path_);
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

}  // namespace vx
