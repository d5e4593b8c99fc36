#pragma once
// Little-endian numbers in bytes, as the package's files and the Windows
// program format store them, read and written the same on every host.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vx {

// The count (at most 8) bytes at bytes, least significant first.
inline std::uint64_t ReadLittleEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

inline void WriteLittleEndian(std::uint8_t* bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The 16- and 32-bit forms, in 32-bit arithmetic.
inline std::uint32_t ReadLittleEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

inline std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes) {
    return ReadLittleEndian16(bytes) | ReadLittleEndian16(bytes + 2) << 16;
}

inline void WriteLittleEndian32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The numbers at offset at of a file held in memory; the caller has made
// sure that they lie inside it.
inline std::uint32_t LittleEndian16At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return ReadLittleEndian16(bytes.data() + at);
}

inline std::uint32_t LittleEndian32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return ReadLittleEndian32(bytes.data() + at);
}
inline std::uint32_t LittleEndian32At(std::string_view bytes, std::size_t at) {
    return ReadLittleEndian32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}

}  // namespace vx
