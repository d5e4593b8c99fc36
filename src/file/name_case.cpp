#include "file/name_case.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "file/system_text.hpp"
#include "file/utf8.hpp"

namespace vx {
namespace {

struct CaseRun {
    std::uint16_t First;
    std::uint16_t Last;
    std::uint8_t Step;  // every character (1) or every other one (2)
    std::int32_t Delta;
};

constexpr CaseRun kUpperCaseRuns[] = {
#include "file/name_case_table.inc"
};

void Encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

char16_t PortableUpperCase(char16_t unit) {
    // The runs are sorted and do not overlap: the last one starting at or
    // before unit is the only one that can hold it.
    const auto after = std::upper_bound(std::begin(kUpperCaseRuns), std::end(kUpperCaseRuns), unit,
                                        [](char16_t value, const CaseRun& run) { return value < run.First; });
    if (after == std::begin(kUpperCaseRuns)) return unit;
    const CaseRun& run = *std::prev(after);
    if (unit > run.Last || (unit - run.First) % run.Step != 0) return unit;
    return static_cast<char16_t>(unit + run.Delta);
}

std::string UpperCasedAsFileName(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(utf8, at, code);
        if (length == 0) {
            out += utf8[at++];
            continue;
        }
        if (code < 0x10000) {
            const char16_t upper = SystemUpperCase(static_cast<char16_t>(code));
            // An upper case in the surrogate range would not be a
            // character of its own; no table maps to one.
            if (upper < 0xD800 || upper >= 0xE000) code = upper;
        }
        if (code < 0x10000)
            Encode(code, out);
        else
            out.append(utf8.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace vx
