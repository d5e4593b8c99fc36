#pragma once
// Walking code-page-936 text character by character. A byte from 0x81 to
// 0xFE opens a double-byte character and takes the next byte as its trail,
// so a trail byte equal to '\' or any other ASCII value is part of that
// character, never a character of its own.

#include <cstddef>
#include <string_view>

namespace vx::cp936 {

inline bool IsLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The trail bytes that code page 936 defines: 0x40 to 0xFE except 0x7F.
inline bool IsTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

}  // namespace vx::cp936
