#include "window/errors.hpp"

namespace vx::window {

EInvalidOperation::EInvalidOperation(const char* what, std::int32_t lowest, std::int32_t highest)
    : vx::Failure(what + (" (allowed " + std::to_string(lowest) + " to " + std::to_string(highest) + ")")),
      lowest_(lowest),
      highest_(highest) {}

WindowError::WindowError(const char* what, std::uint32_t code) : OsError(what, code) {}

}  // namespace vx::window
