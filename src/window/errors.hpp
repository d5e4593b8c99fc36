#pragma once
// Failures raised by the window layer.

#include <cstdint>
#include <string>

#include "base/failure.hpp"
#include "file/os_error.hpp"

namespace vx::window {

// A control was asked for something its rules forbid, such as a range
// whose lower end lies above its upper end. The message is formatted from
// the lowest and highest value the operation would have accepted.
class EInvalidOperation : public vx::Failure {
public:
    EInvalidOperation(const char* what, std::int32_t lowest, std::int32_t highest);
    std::int32_t Lowest() const noexcept { return lowest_; }
    std::int32_t Highest() const noexcept { return highest_; }

private:
    std::int32_t lowest_;
    std::int32_t highest_;
};

// A window, device context, bitmap or other system object could not be
// made or loaded; carries GetLastError when the system gave one, in the
// file layer's words for a system code.
class WindowError : public vx::OsError {
public:
    using OsError::OsError;
    // Out of line: a literal becomes the message in one place, not at
    // every raise.
    WindowError(const char* what, std::uint32_t code);
};

}  // namespace vx::window
