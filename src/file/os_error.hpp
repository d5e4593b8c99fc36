#pragma once
// Failures of the file layer. Every run-time file or directory operation
// raises one of these; handlers above never look at which.

#include <cstdint>
#include <string>

#include "base/failure.hpp"

namespace vx {

// An operating-system call failed; carries the system's own error code
// (GetLastError on Windows, errno on POSIX). Every failure that carries a
// system code says it this way, the window layer's too.
class OsError : public Failure {
public:
    // "<what> (system error N)". Out of line: the message is put together
    // once, not at every raise.
    OsError(const std::string& what, std::uint32_t code);
    // "<what> '<path>' (system error N)".
    OsError(const std::string& what, const std::string& path, std::uint32_t code);
    std::uint32_t Code() const noexcept { return code_; }
    // The message without the code: what failed, and where.
    std::string Operation() const;

private:
    std::uint32_t code_;
};

// A block read or write moved fewer bytes than were asked for: the file
// ended early or the disk filled up. A failure of its own, distinct from
// an operating-system error.
class ShortTransferError : public Failure {
public:
    using Failure::Failure;
};

}  // namespace vx
