// The POSIX half of MappedFile: a private read-only mapping, read in order.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>

#include "file/mapped_file.hpp"
#include "file/posix_calls.hpp"
#include "file/system_handle.hpp"

namespace vx {

// The SystemHandle closes the descriptor when the constructor returns; a mapping outlives the
// descriptor it was made from.
MappedFile::MappedFile(const std::string& path) {
    const SystemHandle file(posix::OpenRetrying(path.c_str(), O_RDONLY, 0));
    if (!file.IsOpen()) posix::RaiseErrno("cannot open", path);
    struct stat info {};
    if (::fstat(posix::Descriptor(file.get()), &info) != 0) posix::RaiseErrno("cannot size", path);
    size_ = static_cast<std::size_t>(info.st_size);
    // An empty file stays unmapped with data_ null, as mmap rejects length zero; the destructor
    // then skips munmap.
    if (size_ == 0) return;
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, posix::Descriptor(file.get()), 0);
    if (mapped == MAP_FAILED) posix::RaiseErrno("cannot map", path);
    ::madvise(mapped, size_, MADV_SEQUENTIAL);
    data_ = static_cast<const std::uint8_t*>(mapped);
}

// data_ is set only after a successful mapping of a non-empty file.
MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace vx
