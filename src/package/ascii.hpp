#pragma once
// Letter case as the program's own text comparisons see it: only the ASCII
// letters a to z change; every other byte, the bytes of double-byte
// characters included, stays as it is.

#include <string>
#include <string_view>

namespace vx {

inline std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return AsciiUpper(a) == AsciiUpper(b);
}

}  // namespace vx
