// The path module under the code pages Setup.exe meets (936, 950, 932 and
// 1252), each input two ways:
//
// - Built: the bytes choose characters (a separator, a single byte, a
//   double-byte character whose trail is often 0x5C, a lone lead byte at
//   the very end), so where every character starts is known from the
//   building, not from the module: the split must fall right after the
//   last separator character built, the closing separator must be added
//   exactly when the last character built is none, and a path that ends
//   in a lone lead byte must be refused.
// - Raw: the bytes as they are, held to what must hold of any path: the
//   two parts of a split make the path again and the name part holds no
//   separator of its own, closing is idempotent and adds at most the one
//   separator, a join splits back into its parts, and a path of single
//   bytes (all of code page 1252, ASCII in any) splits at its last
//   separator byte.
//
// The same bytes are then a package's file name, checked as the system of
// that code page reads it. A name the checks accept must, read that way,
// hold no separator, no drive colon and no control character, be neither
// "." nor "..", and not end with a dot or a blank (which Windows drops).
// The reading is done twice, by neither the module nor the checks: by the
// system's rule (a lead byte and the byte after it are one character,
// never ASCII; in 1252 every byte is a character) and, where it can read
// the name at all, by the C library's converter for that code page. On a
// code page 936 system the checks must agree with the format's own rules.
//
// Input layout:
//   byte 0     bits 0-1 the code page (936, 950, 932, 1252), bit 2 the
//              separator is '/' instead of '\'
//   byte 1     where the rest is cut into a folder and a name
//   the rest   the bytes; built, each character takes one or two of them

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

#include "file/path.hpp"
#include "package/safe_name.hpp"

namespace {

[[noreturn]] void Fault(const std::string& what, std::string_view path) {
    std::fprintf(stderr, "path_fuzzer: %s:", what.c_str());
    for (const char byte : path) std::fprintf(stderr, " %02X", static_cast<unsigned char>(byte));
    std::fprintf(stderr, "\n");
    std::abort();
}

// The lead bytes of each code page as the system's tables give them
// (IsDBCSLeadByteEx), written out here rather than taken from the module.
struct CodePageCase {
    const char* Name;
    const char* ConverterName;  // the C library's name for it (iconv)
    const vx::CodePage* Module;
    std::vector<std::pair<unsigned, unsigned>> LeadRanges;
    std::vector<unsigned char> Leads;  // every lead byte, in order

    bool IsLead(unsigned char byte) const {
        for (const auto& [first, last] : LeadRanges) {
            if (byte >= first && byte <= last) return true;
        }
        return false;
    }
};

const std::vector<CodePageCase>& CodePages() {
    static const std::vector<CodePageCase> pages = [] {
        std::vector<CodePageCase> list = {
            {"936", "CP936", &vx::kCodePage936, {{0x81, 0xFE}}, {}},
            {"950", "CP950", &vx::kCodePage950, {{0x81, 0xFE}}, {}},
            {"932", "CP932", &vx::kCodePage932, {{0x81, 0x9F}, {0xE0, 0xFC}}, {}},
            {"1252", "CP1252", &vx::kCodePage1252, {}, {}},
        };
        for (CodePageCase& page : list) {
            for (const auto& [first, last] : page.LeadRanges) {
                for (unsigned byte = first; byte <= last; ++byte) page.Leads.push_back(static_cast<unsigned char>(byte));
            }
            for (unsigned byte = 0; byte < 256; ++byte) {
                if (page.Module->IsLead(static_cast<unsigned char>(byte)) !=
                    page.IsLead(static_cast<unsigned char>(byte)))
                    Fault(std::string("the lead bytes of code page ") + page.Name + " differ at",
                          std::string(1, static_cast<char>(byte)));
            }
        }
        return list;
    }();
    return pages;
}

// A path built character by character, with what the building knows.
struct BuiltPath {
    std::string Bytes;
    std::size_t NameOffset = 0;        // after the last separator character built
    bool EndsWithSeparator = false;    // the last character built is one
    bool EndsInsideCharacter = false;  // it ends with a lone lead byte
};

// Takes the input's bytes one character at a time. withSeparators false:
// a name, whose separator choices become plain letters.
BuiltPath Build(std::string_view input, const CodePageCase& page, char separator, bool withSeparators) {
    BuiltPath path;
    const std::vector<unsigned char>& leads = page.Leads;
    std::size_t at = 0;
    const auto next = [&]() -> unsigned char {
        return at < input.size() ? static_cast<unsigned char>(input[at++]) : 0;
    };
    const auto plain = [&](std::string& bytes, unsigned char wanted) {
        // Any byte that is neither a lead byte nor the separator stands
        // for itself; the others become a letter.
        const bool usable = !page.IsLead(wanted) && wanted != static_cast<unsigned char>(separator);
        bytes += usable ? static_cast<char>(wanted) : 'a';
        path.EndsWithSeparator = false;
    };
    while (at < input.size()) {
        const unsigned char choice = next();
        switch (choice % 8) {
            case 0:
            case 1:
                if (withSeparators) {
                    path.Bytes += separator;
                    path.NameOffset = path.Bytes.size();
                    path.EndsWithSeparator = true;
                } else {
                    plain(path.Bytes, 'n');
                }
                break;
            case 2:
            case 3:
                plain(path.Bytes, next());
                break;
            case 4:
            case 5:
            case 6: {
                // A double-byte character, its trail the separator's byte
                // half the time. Code page 1252 has none: the two bytes
                // are two characters there, the second maybe a separator.
                const unsigned char trail = choice % 8 == 4 ? static_cast<unsigned char>(separator) : next();
                if (leads.empty()) {
                    plain(path.Bytes, 0xDF);
                    if (trail == static_cast<unsigned char>(separator) && !withSeparators) break;
                    if (trail == static_cast<unsigned char>(separator)) {
                        path.Bytes += separator;
                        path.NameOffset = path.Bytes.size();
                        path.EndsWithSeparator = true;
                    } else {
                        plain(path.Bytes, trail);
                    }
                    break;
                }
                path.Bytes += static_cast<char>(leads[next() % leads.size()]);
                path.Bytes += static_cast<char>(trail);
                path.EndsWithSeparator = false;
                break;
            }
            default:
                // A lead byte alone, at the very end only.
                if (at >= input.size() && !leads.empty()) {
                    path.Bytes += static_cast<char>(leads[choice % leads.size()]);
                    path.EndsInsideCharacter = true;
                    path.EndsWithSeparator = false;
                } else {
                    plain(path.Bytes, 'z');
                }
                break;
        }
    }
    return path;
}

bool RefusedAsBroken(std::string_view path, const vx::CodePage& page, char separator) {
    try {
        static_cast<void>(vx::WithClosingSeparator(path, page, separator));
        return false;
    } catch (const vx::BrokenPathError&) {
        return true;
    }
}

void CheckBuilt(const BuiltPath& dir, const BuiltPath& name, const CodePageCase& page, char separator) {
    const vx::CodePage& cp = *page.Module;
    const std::string& path = dir.Bytes;
    if (vx::NameOffset(path, cp, separator) != dir.NameOffset) Fault("cut elsewhere than after the last separator", path);
    if (vx::DirectoryPart(path, cp, separator) != path.substr(0, dir.NameOffset) ||
        vx::NamePart(path, cp, separator) != path.substr(dir.NameOffset))
        Fault("the parts are not the two sides of the cut", path);
    if (vx::EndsWithSeparator(path, cp, separator) != dir.EndsWithSeparator)
        Fault("a closing separator was seen wrongly", path);
    if (dir.EndsInsideCharacter) {
        if (!RefusedAsBroken(path, cp, separator)) Fault("a path ending in a lone lead byte was closed", path);
        return;
    }
    const std::string closed = vx::WithClosingSeparator(path, cp, separator);
    if (closed != (dir.EndsWithSeparator ? path : path + separator))
        Fault("the closing separator was not added exactly when missing", path);
    const std::string joined = vx::JoinPath(path, name.Bytes, cp, separator);
    if (joined != closed + name.Bytes) Fault("a join is not the closed folder and the name", joined);
    if (vx::DirectoryPart(joined, cp, separator) != closed || vx::NamePart(joined, cp, separator) != name.Bytes)
        Fault("a join does not split back into its folder and name", joined);
}

void CheckRaw(std::string_view path, std::string_view name, const CodePageCase& page, char separator) {
    const vx::CodePage& cp = *page.Module;
    const std::string_view dirPart = vx::DirectoryPart(path, cp, separator);
    const std::string_view namePart = vx::NamePart(path, cp, separator);
    if (std::string(dirPart) + std::string(namePart) != path) Fault("the parts do not make the path", path);
    if (vx::NameOffset(namePart, cp, separator) != 0) Fault("the name part holds a separator", path);
    if (!dirPart.empty() && !vx::EndsWithSeparator(dirPart, cp, separator))
        Fault("the folder part does not end with a separator", path);

    // Where every byte is a character of its own, the last separator byte
    // is the last separator.
    bool singleBytes = true;
    for (const char byte : path) singleBytes = singleBytes && !page.IsLead(static_cast<unsigned char>(byte));
    if (singleBytes && vx::NameOffset(path, cp, separator) != path.rfind(separator) + 1)
        Fault("a path of single bytes was not cut at its last separator", path);

    if (RefusedAsBroken(path, cp, separator)) {
        if (path.empty() || !page.IsLead(static_cast<unsigned char>(path.back())))
            Fault("a path not ending in a lead byte was refused", path);
        return;
    }
    const std::string closed = vx::WithClosingSeparator(path, cp, separator);
    if (closed.compare(0, path.size(), path) != 0 || closed.size() - path.size() > 1)
        Fault("closing changed the path or added more than one byte", path);
    if (closed.size() == path.size() && !vx::EndsWithSeparator(path, cp, separator))
        Fault("a path without a closing separator was left as it was", path);
    if (closed.size() != path.size() && closed.back() != separator) Fault("closing added no separator", path);
    if (!vx::EndsWithSeparator(closed, cp, separator) || !vx::NamePart(closed, cp, separator).empty())
        Fault("a closed path does not end with a separator", closed);
    if (vx::WithClosingSeparator(closed, cp, separator) != closed) Fault("closing is not idempotent", closed);

    if (vx::NameOffset(name, cp, separator) == 0) {
        const std::string joined = vx::JoinPath(path, name, cp, separator);
        if (joined != closed + std::string(name)) Fault("a join is not the closed folder and the name", joined);
        if (vx::DirectoryPart(joined, cp, separator) != closed || vx::NamePart(joined, cp, separator) != name)
            Fault("a join does not split back into its folder and name", joined);
    }
}

// What must hold of a name's characters as some reader decoded them
// (ASCII ones as themselves, any other as a value above 0x7F).
void CheckDecodedName(const std::vector<char32_t>& characters, std::string_view name, const char* reader) {
    const auto fail = [&](const char* what) {
        Fault(std::string("an accepted name read ") + reader + " " + what, name);
    };
    for (const char32_t c : characters) {
        if (c == U'\\' || c == U'/') fail("holds a separator");
        if (c == U':') fail("holds a drive colon");
        if (c < 0x20 || c == 0x7F) fail("holds a control character");
    }
    if (characters == std::vector<char32_t>{U'.'} || characters == std::vector<char32_t>{U'.', U'.'})
        fail("names a folder");
    if (characters.empty()) fail("is empty");
    if (characters.back() == U'.' || characters.back() == U' ') fail("ends with a dot or a blank");
}

void CheckName(std::string_view name, const CodePageCase& page) {
    const bool accepted = vx::FlawOfName(name, *page.Module) == vx::NameFlaw::None;
    if (page.Module == &vx::kCodePage936 && accepted != (vx::FlawOfName(name) == vx::NameFlaw::None))
        Fault("on a code page 936 system the checks differ from the format's rules", name);
    if (!accepted) return;

    // The system's rule: a lead byte takes the byte after it.
    std::vector<char32_t> characters;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (page.IsLead(byte)) {
            if (at + 1 == name.size()) Fault("an accepted name ends with a lone lead byte", name);
            ++at;
            characters.push_back(0x10000);  // some character beyond ASCII
        } else {
            characters.push_back(byte < 0x80 ? byte : 0x10000);
        }
    }
    CheckDecodedName(characters, name, "by the system's rule");

    // The C library's tables, where they read the name.
    using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, int (*)(iconv_t)>;
    static const std::vector<Converter> converters = [] {
        std::vector<Converter> opened;
        for (const CodePageCase& each : CodePages()) {
            const iconv_t handle = iconv_open("UTF-32LE", each.ConverterName);
            if (handle == reinterpret_cast<iconv_t>(-1)) Fault(std::string("no converter for ") + each.ConverterName, {});
            opened.emplace_back(handle, iconv_close);
        }
        return opened;
    }();
    const iconv_t converter = converters[static_cast<std::size_t>(&page - CodePages().data())].get();
    std::string in(name);
    std::vector<char32_t> out(name.size() + 1);
    char* inBytes = in.data();
    std::size_t inLeft = in.size();
    auto* outBytes = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(char32_t);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inBytes, &inLeft, &outBytes, &outLeft) == static_cast<std::size_t>(-1)) return;
    out.resize(out.size() - outLeft / sizeof(char32_t));
    CheckDecodedName(out, name, "by the C library");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const CodePageCase& page = CodePages()[data[0] & 3];
    const char separator = (data[0] & 4) != 0 ? '/' : '\\';
    const std::string_view rest = input.substr(2);
    const std::size_t cut = std::min<std::size_t>(data[1], rest.size());

    CheckBuilt(Build(rest.substr(0, cut), page, separator, true), Build(rest.substr(cut), page, separator, false),
               page, separator);
    CheckRaw(rest.substr(0, cut), rest.substr(cut), page, separator);
    CheckRaw(rest, {}, page, separator);
    CheckName(rest, page);
    CheckName(rest.substr(cut), page);
    return 0;
}
