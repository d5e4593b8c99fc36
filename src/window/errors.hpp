#pragma once
// Failures raised by the window layer.

#include <cstdint>
#include <string>

#include "base/failure.hpp"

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
// made or loaded; carries GetLastError when the system gave one.
class WindowError : public vx::Failure {
public:
    // Out of line, as the others here: the message is put together once,
    // not at every raise.
    WindowError(const char* what, std::uint32_t code);
    WindowError(const std::string& what, std::uint32_t code);
    std::uint32_t Code() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

}  // namespace vx::window
