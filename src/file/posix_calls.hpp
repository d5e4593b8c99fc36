#pragma once
// What the POSIX back ends of vx::File and vx::Folder share: the handle as
// a descriptor, opening that retries an interrupted call, and the failure
// that errno names.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vx::posix {

inline int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// open(2) with O_CLOEXEC, retried while a signal interrupts it.
int OpenRetrying(const char* path, int flags, mode_t mode);

// An OsError "<what> '<path>'" carrying errno.
[[noreturn]] void RaiseErrno(const std::string& what, const std::string& path);

}  // namespace vx::posix
