#pragma once
// How vxpack's commands name entries of the list in what they report, so
// that extract, test and list speak of an entry in the same words.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::tool {

// "entry 3 'name'": the position counted from 1, the name made displayable.
std::string EntryLabel(std::size_t index, const std::string& name);
// "entry 3" or "entries 3–7" for the positions first to last (0 first).
std::string EntryRange(std::size_t first, std::size_t last);
// "1 file", "3 files": a count with its noun.
std::string Counted(std::uint64_t count, const char* one, const char* many);
// The entries first to last lie past the end of the data file:
// "_SETUP.z ends at byte 812: entries 6–8 are missing".
std::string MissingEntries(const std::string& dataName, std::uint64_t dataSize, std::size_t first, std::size_t last);

}  // namespace vx::tool
