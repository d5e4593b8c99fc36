#pragma once
// Which bytes of a code page open a double-byte character, and the ANSI
// code pages of Windows described that way. A name or path handed to the
// ANSI functions is read in the system's code page, so one table of them
// lets a program that runs on one system (Setup.exe, with the code page
// it finds) and a tool that prepares for all of them (vxpack, page by
// page) ask the same question.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace vx {

// As in the system's own walk (CharNextExA), a lead byte takes the byte
// after it whatever that byte is, and a lead byte with nothing after it is
// a character of its own.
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

// An ANSI code page of Windows by its number, with the lead-byte ranges
// Windows gives it (GetCPInfo's LeadByte).
struct AnsiCodePage {
    unsigned Number;
    CodePage Bytes;
};

// Every ANSI code page a Windows system may have, in the order of their
// numbers. The double-byte ones are Japanese (932), Simplified Chinese
// (936), Korean (949) and Traditional Chinese (950); Thai (874) and the
// pages of 1250 to 1258 (Central European, Cyrillic, Western, Greek,
// Turkish, Hebrew, Arabic, Baltic, Vietnamese) have single bytes only.
inline constexpr std::array<AnsiCodePage, 14> kAnsiCodePages{{
    {874, {}},
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
    {936, {{0x81, 0xFE}}},
    {949, {{0x81, 0xFE}}},
    {950, {{0x81, 0xFE}}},
    {1250, {}},
    {1251, {}},
    {1252, {}},
    {1253, {}},
    {1254, {}},
    {1255, {}},
    {1256, {}},
    {1257, {}},
    {1258, {}},
}};

// The table's entry of that number; a number it lacks does not compile
// where it is asked for in a constant.
constexpr const CodePage& AnsiCodePageNumbered(unsigned number) {
    for (const AnsiCodePage& page : kAnsiCodePages) {
        if (page.Number == number) return page.Bytes;
    }
    throw "not an ANSI code page of Windows";
}

// Simplified Chinese, the package's code page: its names and title and the
// programs' own texts are written in it. A lead byte takes one of the
// trail bytes 0x40 to 0xFE, 0x7F left out.
inline constexpr unsigned kPackageCodePage = 936;
inline constexpr CodePage kCodePage936 = AnsiCodePageNumbered(kPackageCodePage);
constexpr bool IsCodePage936Trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// The other code pages the tests and checks name, the same on every machine.
inline constexpr CodePage kCodePage1252 = AnsiCodePageNumbered(1252);  // Western
inline constexpr CodePage kCodePage950 = AnsiCodePageNumbered(950);    // Traditional Chinese
inline constexpr CodePage kCodePage932 = AnsiCodePageNumbered(932);    // Japanese

}  // namespace vx
