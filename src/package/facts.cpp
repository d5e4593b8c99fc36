/*
 * Words two list-record checks: each returns an empty string for a value within the format's
 * limits, otherwise a sentence naming the value and the limit.
 */
#include "package/facts.hpp"

namespace vx {

std::string NameLengthProblem(std::size_t nameLength) {
    if (nameLength <= kMaxNameLength) return {};
    return std::string("the name length ")
        .append(std::to_string(nameLength))
        .append(" is above ")
        .append(std::to_string(kMaxNameLength));
}

std::string CompressedSizeProblem(std::int32_t compressedSize) {
    // A size of -1 is shown as 4294967295, its unsigned reading.
    if (compressedSize >= 0) return {};
    // Shown as the list holds it, an unsigned 32-bit number.
    return std::string("the compressed size ")
        .append(std::to_string(static_cast<std::uint32_t>(compressedSize)))
        .append(" is negative as a signed 32-bit number");
}

}  // namespace vx
