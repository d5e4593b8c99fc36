/*
 * Builds the wording that vxpack's reports use for list entries: positions are kept from 0 and
 * shown from 1, names pass through Displayable, and a range whose two ends are equal is worded as
 * a single entry.
 */
#include "vxpack/entry_text.hpp"

#include "vxpack/text_encoding.hpp"

namespace vx::tool {

std::string EntryLabel(std::size_t index, const std::string& name) {
    return "entry " + std::to_string(index + 1) + " '" + Displayable(name) + "'";
}

std::string Counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string EntryRange(std::size_t first, std::size_t last) {
    // An en dash, written as its UTF-8 bytes: literals are compiled to code page 936.
    return first == last ? "entry " + std::to_string(first + 1)
                         : "entries " + std::to_string(first + 1) + "\xE2\x80\x93" + std::to_string(last + 1);
}

std::string MissingEntries(const std::string& dataName, std::uint64_t dataSize, std::size_t first, std::size_t last) {
    // The verb follows the range: first 5 and last 7 give "entries 6–8 are missing", while first 5
    // and last 5 give "entry 6 is missing".
    return dataName + " ends at byte " + std::to_string(dataSize) + ": " + EntryRange(first, last) +
           (first == last ? " is" : " are") + " missing";
}

}  // namespace vx::tool
