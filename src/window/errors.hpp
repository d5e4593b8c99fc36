#pragma once
// Failures raised by the window layer.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vx::window {

// A control was asked for something its rules forbid, such as a range
// whose lower end lies above its upper end. The message is formatted from
// the lowest and highest value the operation would have accepted.
class EInvalidOperation : public std::runtime_error {
public:
    EInvalidOperation(const std::string& what, std::int32_t lowest, std::int32_t highest)
        : std::runtime_error(what + " (allowed " + std::to_string(lowest) + " to " +
                             std::to_string(highest) + ")"),
          lowest_(lowest),
          highest_(highest) {}
    std::int32_t lowest() const noexcept { return lowest_; }
    std::int32_t highest() const noexcept { return highest_; }

private:
    std::int32_t lowest_;
    std::int32_t highest_;
};

// A window, device context, bitmap or other system object could not be
// made or loaded; carries GetLastError when the system gave one.
class WindowError : public std::runtime_error {
public:
    WindowError(const std::string& what, std::uint32_t code)
        : std::runtime_error(what + " (system error " + std::to_string(code) + ")"), code_(code) {}
    std::uint32_t code() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

// A form resource is missing or does not follow the form text format.
class FormResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vx::window
