#pragma once
// The Adler-32 of a zlib stream's data, computed in one place for the
// inflater's check and the package tool's list records.

#include <cstddef>
#include <cstdint>

namespace vx {

// The running sum carried on over more bytes; 1 is the sum of none.
std::uint32_t Adler32Update(std::uint32_t running, const std::uint8_t* data, std::size_t size);

inline std::uint32_t Adler32Of(const std::uint8_t* data, std::size_t size) { return Adler32Update(1, data, size); }

}  // namespace vx
