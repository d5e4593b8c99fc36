#include "file/os_error.hpp"

namespace vx {

OsError::OsError(const std::string& what, std::uint32_t code)
    : Failure(what + " (system error " + std::to_string(code) + ")"), code_(code) {}

}  // namespace vx
