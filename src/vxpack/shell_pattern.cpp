/*
 * Matches a file name against a shell-style pattern by walking both from the left. MatchFrom takes
 * one pattern token at a time, hands sets to SetMatches and decodes the name's characters with
 * CharacterAt. At each '*' it recurses to try every place where the rest of the pattern could
 * start. Positions are byte offsets: '?' and a set take one whole UTF-8 character of the name,
 * while a literal takes one byte. Nothing is kept between calls.
 */
#include "vxpack/shell_pattern.hpp"

#include <cstdint>

namespace vx::tool {
namespace {

// The code of the UTF-8 character at at, and its length (a stray byte is
// a character of its own).
std::uint32_t CharacterAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length: below 0xC0 (ASCII, or a stray continuation byte) it is 1,
    // then 2, 3 or 4; the continuation bytes themselves are not checked.
    length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text counts as a single stray byte.
    if (at + length > text.size()) length = 1;
    if (length == 1) return lead;
    // The lead keeps its low 7-length bits: for "é", C3 A9, that is 0xC3 & 0x1F = 0x03, and 0x03
    // << 6 | 0x29 gives 0xE9.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

// The set at pattern[at] ('[' itself) against character c: whether it
// matches, and where the pattern goes on (npos when the set is not closed,
// so that '[' is then an ordinary character).
bool SetMatches(std::string_view pattern, std::size_t& at, std::uint32_t c) {
    std::size_t p = at + 1;
    // p starts just after '['; a leading '!' or '^' negates the set.
    const bool negated = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
    if (negated) ++p;
    bool matched = false;
    bool first = true;
    // A ']' right after the opening, or after the negation, is a member and not the close, so
    // "[]a]" matches ']' or 'a'.
    while (p < pattern.size() && (pattern[p] != ']' || first)) {
        first = false;
        std::size_t length = 0;
        const std::uint32_t low = CharacterAt(pattern, p, length);
        p += length;
        std::uint32_t high = low;
        // A '-' makes a range only when a character other than ']' follows it; in "[a-]" the '-'
        // is a member of its own.
        if (p + 1 < pattern.size() && pattern[p] == '-' && pattern[p + 1] != ']') {
            high = CharacterAt(pattern, p + 1, length);
            p += 1 + length;
        }
        // Every member is scanned even after a match, so that p ends at the closing ']'.
        if (low <= c && c <= high) matched = true;
    }
    // Running off the end means the set was never closed.
    if (p >= pattern.size()) {
        at = std::string_view::npos;
        return false;
    }
    at = p + 1;
    // Negation flips the result: "[!a-c]" against 'd' finds no member, so matched is false and the
    // set matches.
    return matched != negated;
}

// p and n are byte offsets into pattern and name; the name matches only when both are used up
// together.
bool MatchFrom(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n) {
    while (p < pattern.size()) {
        const char token = pattern[p];
        if (token == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            // A run of stars at the end of the pattern matches whatever is left of the name.
            if (p == pattern.size()) return true;
            // Otherwise each byte offset of the name from n up to its end is tried as the start of
            // the rest of the pattern, and the first one that matches wins.
            for (std::size_t from = n; from <= name.size(); ++from)
                if (MatchFrom(pattern, p, name, from)) return true;
            return false;
        }
        // Every other token needs a character left in the name.
        if (n >= name.size()) return false;
        std::size_t length = 0;
        const std::uint32_t c = CharacterAt(name, n, length);
        if (token == '?') {
            ++p;
            // '?' takes the whole UTF-8 character, length bytes of the name.
            n += length;
            continue;
        }
        if (token == '[') {
            std::size_t next = p;
            const bool matched = SetMatches(pattern, next, c);
            // An unclosed set falls through to the literal comparison below, so its '[' is matched
            // as an ordinary byte.
            if (next != std::string_view::npos) {
                if (!matched) return false;
                p = next;
                n += length;
                continue;
            }
        }
        // A backslash takes the next pattern byte literally; a trailing backslash is a literal
        // itself.
        if (token == '\\' && p + 1 < pattern.size()) ++p;
        // Literals are compared byte by byte, so a multibyte character is matched one byte per
        // pass.
        if (pattern[p] != name[n]) return false;
        ++p;
        ++n;
    }
    return n == name.size();
}

}  // namespace

bool ShellPatternMatches(std::string_view pattern, std::string_view name) { return MatchFrom(pattern, 0, name, 0); }

}  // namespace vx::tool
