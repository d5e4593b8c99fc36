#include "vxpack/case_clashes.hpp"

#include <algorithm>
#include <map>

#include "file/name_case.hpp"
#include "package/ascii.hpp"
#include "vxpack/text_encoding.hpp"

namespace vx::tool {

std::string CaseKeyOf(std::string_view packaged) {
    // ASCII is the same text in both code pages, and only its letters a to
    // z change: most names need no conversion.
    if (std::all_of(packaged.begin(), packaged.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return "u" + AsciiUpper(packaged);
    // The two kinds of key cannot meet: only a name that does not convert
    // keeps bytes that are not UTF-8, and the marker keeps apart the rest.
    if (const auto text = FromPackageText(packaged)) return "u" + UpperCasedAsFileName(*text);
    return "b" + AsciiUpper(packaged);
}

std::vector<std::pair<std::size_t, std::size_t>> CaseClashes(const std::vector<std::string>& names) {
    std::map<std::string, std::vector<std::size_t>> byKey;
    for (std::size_t i = 0; i < names.size(); ++i) byKey[CaseKeyOf(names[i])].push_back(i);
    std::vector<std::pair<std::size_t, std::size_t>> clashes;
    for (const auto& [key, indices] : byKey) {
        for (std::size_t a = 0; a < indices.size(); ++a) {
            for (std::size_t b = a + 1; b < indices.size(); ++b) clashes.emplace_back(indices[a], indices[b]);
        }
    }
    return clashes;
}

}  // namespace vx::tool
