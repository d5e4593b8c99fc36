/*
 * Builds OsError's messages by appending a fixed code suffix, which Operation later cuts off again
 * by its length, so the two must be built the same way.
 */
#include "file/os_error.hpp"

namespace vx {
namespace {

std::string CodeSuffix(std::uint32_t code) {
    return std::string(" (system error ").append(std::to_string(code)).append(")");
}

}  // namespace

OsError::OsError(const std::string& what, std::uint32_t code)
    : Failure(std::string(what).append(CodeSuffix(code))), code_(code) {}

OsError::OsError(const std::string& what, const std::string& path, std::uint32_t code)
    : OsError(std::string(what).append(" '").append(path).append("'"), code) {}

std::string OsError::Operation() const {
    const std::string text = what();
    // For code 5 the suffix " (system error 5)" is 17 characters, and those 17 are removed from
    // the end of what().
    return text.substr(0, text.size() - CodeSuffix(code_).size());
}

}  // namespace vx
