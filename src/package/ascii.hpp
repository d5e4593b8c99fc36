#pragma once
#include <string>
#include <string_view>

namespace vx {

// Upper-cases the ASCII letters a to z only. Every other byte, including
// both bytes of a double-byte character, stays as it is, so the result is
// the same whatever the system's code page.
inline std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace vx
