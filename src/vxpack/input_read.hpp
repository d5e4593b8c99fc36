#pragma once
// One input file of create read for packing: through one open handle,
// from the check that it is still the file looked at before (the same file,
// size and change time) to a second look once its last byte is read. A
// file replaced, cut, grown or written to meanwhile is refused by name, so
// what is packed is always one whole state of the file, the state checked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "file/file.hpp"

namespace vx::tool {

struct PackInput;

// Called after each piece is read, before the next: a seam through which
// the tests change the file in the middle of a read.
using BetweenReads = std::function<void(const PackInput&)>;

// Hands the file's bytes to use, pieceSize at a time. Raises InputError
// naming the file when it is not the file checked or changed while read;
// the bytes already handed on are then to be thrown away.
void ReadInput(const PackInput& input, std::size_t pieceSize, const BetweenReads& between,
               const std::function<void(const std::uint8_t*, std::size_t)>& use);

// The whole file in memory, read as above.
std::vector<std::uint8_t> ReadInputWhole(const PackInput& input, const BetweenReads& between);

// What differs between two states of a file, for the refusal.
std::string ChangeBetween(const FileIdentity& before, const FileIdentity& after, std::uint64_t bytesRead);

}  // namespace vx::tool
