#pragma once
// Walking code-page-936 text character by character. A byte from 0x81 to
// 0xFE opens a double-byte character and takes the next byte as its trail,
// so a trail byte equal to '\' or any other ASCII value is part of that
// character, never a character of its own.

#include <cstddef>
#include <string_view>

namespace vx::cp936 {

inline bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The trail bytes that code page 936 defines: 0x40 to 0xFE except 0x7F.
inline bool isTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Length in bytes of the character that starts at text[at]: 2 for a lead
// byte with a byte after it, else 1.
inline std::size_t characterLength(std::string_view text, std::size_t at) {
    return isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// True when the last character of text is the single-byte character c.
inline bool endsWithCharacter(std::string_view text, char c) {
    std::size_t at = 0;
    std::size_t last = std::string_view::npos;
    while (at < text.size()) {
        last = at;
        at += characterLength(text, at);
    }
    return last != std::string_view::npos && at - last == 1 && text[last] == c;
}

}  // namespace vx::cp936
