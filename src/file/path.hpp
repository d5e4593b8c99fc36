#pragma once
// Paths as the system hands them out: ANSI text, in which a separator is a
// character, not a byte. In a double-byte code page the second byte of a
// character may be 0x5C, the backslash's byte ("運" is DF 5C in code page
// 936, "功" is A5 5C in 950), so a path is walked from its start, one
// character at a time, by the code page it is written in. Every place that
// cuts a path from the system, tests its end or joins to it goes through
// here.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/failure.hpp"

namespace vx {

// Which bytes of a code page open a double-byte character. As in the
// system's own walk (CharNextExA), a lead byte takes the byte after it
// whatever that byte is, and a lead byte with nothing after it is a
// character of its own.
class CodePage {
public:
    struct LeadRange {
        unsigned char First;
        unsigned char Last;
    };

    // A code page of single-byte characters only (1252; also UTF-8, whose
    // multi-byte sequences never hold an ASCII byte).
    constexpr CodePage() = default;
    constexpr CodePage(std::initializer_list<LeadRange> leadRanges) {
        for (const LeadRange range : leadRanges) {
            for (unsigned byte = range.First; byte <= range.Last; ++byte) lead_[byte] = true;
        }
    }
    // From a predicate asked once for every byte value.
    template <class IsLeadByte>
    static CodePage FromLeadBytes(IsLeadByte isLeadByte) {
        CodePage page;
        for (unsigned byte = 0; byte < page.lead_.size(); ++byte)
            page.lead_[byte] = isLeadByte(static_cast<unsigned char>(byte));
        return page;
    }

    constexpr bool IsLead(unsigned char byte) const { return lead_[byte]; }
    // Length in bytes of the character that starts at text[at]: 2 for a
    // lead byte with a byte after it, otherwise 1.
    constexpr std::size_t CharacterLength(std::string_view text, std::size_t at) const {
        return IsLead(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
    }

private:
    std::array<bool, 256> lead_{};
};

// The code pages of the systems Setup.exe meets, for tests and checks that
// must not depend on the machine they run on.
inline constexpr CodePage kCodePage1252{};
// Simplified Chinese, the package's code page: its names and title and the
// programs' own texts are written in it. A lead byte takes one of the
// trail bytes 0x40 to 0xFE, 0x7F left out.
inline constexpr unsigned kPackageCodePage = 936;  // as Windows numbers it
inline constexpr CodePage kCodePage936{{0x81, 0xFE}};
constexpr bool IsCodePage936Trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }
inline constexpr CodePage kCodePage950{{0x81, 0xFE}};  // Traditional Chinese
inline constexpr CodePage kCodePage932{{0x81, 0x9F}, {0xE0, 0xFC}};  // Japanese

// The code page the system's ANSI paths are written in: on Windows the
// lead bytes of the ANSI code page (CP_ACP) as the system reports them; on
// POSIX single bytes (UTF-8 never hides a '/').
const CodePage& SystemCodePage();

// The code page of this program's own path texts: the system's, except in
// a program whose file layer takes UTF-8 paths (SetPathEncoding), whose
// paths hold no lead bytes that could take a separator's byte (every byte
// of a UTF-8 sequence is 0x80 or above).
const CodePage& PathCodePage();

// The separator of the system's own paths.
#ifdef _WIN32
inline constexpr char kSystemSeparator = '\\';
#else
inline constexpr char kSystemSeparator = '/';
#endif

// A path that ends inside a double-byte character: a separator appended to
// it would be read as that character's second byte.
class BrokenPathError : public Failure {
public:
    using Failure::Failure;
};

// Offset of the first byte after the path's last separator character; 0
// when the path has none.
std::size_t NameOffset(std::string_view path, const CodePage& codePage, char separator = '\\');

// The path up to and including its last separator character (empty when
// it has none), and what follows it.
std::string_view DirectoryPart(std::string_view path, const CodePage& codePage, char separator = '\\');
std::string_view NamePart(std::string_view path, const CodePage& codePage, char separator = '\\');

// True when the path's last character is the separator.
bool EndsWithSeparator(std::string_view path, const CodePage& codePage, char separator = '\\');

// The path ending with one separator character: one is appended unless its
// last character is the separator already (an empty path becomes the
// separator alone). Raises BrokenPathError for a path that ends inside a
// double-byte character.
std::string WithClosingSeparator(std::string_view path, const CodePage& codePage, char separator = '\\');

// dir and name with exactly one separator between them: dir as
// WithClosingSeparator gives it, then name.
std::string JoinPath(std::string_view dir, std::string_view name, const CodePage& codePage,
                     char separator = '\\');

// The path without the one separator character it may end with.
inline std::string_view WithoutClosingSeparator(std::string_view path, const CodePage& codePage,
                                                char separator = '\\') {
    if (EndsWithSeparator(path, codePage, separator)) path.remove_suffix(1);
    return path;
}

// The same for the system's UTF-16 paths (std::u16string, or std::wstring
// on Windows): a unit of UTF-16 is never part of another character, so no
// code page is needed.
template <class Char>
std::basic_string<Char> WideWithClosingSeparator(std::basic_string<Char> path) {
    if (path.empty() || path.back() != Char('\\')) path += Char('\\');
    return path;
}
template <class Char>
std::basic_string<Char> WideWithoutClosingSeparator(std::basic_string<Char> path) {
    if (!path.empty() && path.back() == Char('\\')) path.pop_back();
    return path;
}

}  // namespace vx
