/*
 * Builds the messages of the window layer's failures.
 */
#include "window/errors.hpp"

namespace vx::window {

// Example: ("bad range", 0, 10) gives "bad range (allowed 0 to 10)".
EInvalidOperation::EInvalidOperation(const char* what, std::int32_t lowest, std::int32_t highest)
    : vx::Failure(std::string(what)
                      .append(" (allowed ")
                      .append(std::to_string(lowest))
                      .append(" to ")
                      .append(std::to_string(highest))
                      .append(")")),
      lowest_(lowest),
      highest_(highest) {}

WindowError::WindowError(const char* what, std::uint32_t code) : OsError(what, code) {}

}  // namespace vx::window
