/*
 * Cuts, tests and joins ANSI paths by walking them from the start, one character at a time by a
 * CodePage's lead bytes, so a separator's byte inside a double-byte character is never taken for a
 * separator. NameOffset serves the split functions; LastCharacterOf serves the end tests and
 * joining.
 */
#include "file/path.hpp"

#ifdef _WIN32
#include <windows.h>

#include "file/file.hpp"
#endif

namespace vx {
namespace {

// Where the text's last character starts, and whether it is a whole one
// (a lead byte at the very end is not). The walk has to begin at the
// start: from the end, a byte alone cannot tell whether it is a trail.
struct LastCharacter {
    std::size_t At = std::string_view::npos;
    bool Whole = true;
};

LastCharacter LastCharacterOf(std::string_view text, const CodePage& codePage) {
    LastCharacter last;
    // A lead byte with a byte after it advances two, so in code page 936 the bytes DF 5C count as
    // one character and that 5C is never looked at alone.
    for (std::size_t at = 0; at < text.size(); at += codePage.CharacterLength(text, at)) last.At = at;
    if (last.At != std::string_view::npos)
        last.Whole = !(last.At + 1 == text.size() && codePage.IsLead(static_cast<unsigned char>(text[last.At])));
    return last;
}

}  // namespace

std::size_t NameOffset(std::string_view path, const CodePage& codePage, char separator) {
    std::size_t offset = 0;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t length = codePage.CharacterLength(path, at);
        // Only a one-byte character can be a separator; for "dir\name" the offset ends at 4,
        // pointing at the n.
        if (length == 1 && path[at] == separator) offset = at + 1;
        at += length;
    }
    return offset;
}

std::string_view DirectoryPart(std::string_view path, const CodePage& codePage, char separator) {
    return path.substr(0, NameOffset(path, codePage, separator));
}

std::string_view NamePart(std::string_view path, const CodePage& codePage, char separator) {
    return path.substr(NameOffset(path, codePage, separator));
}

bool EndsWithSeparator(std::string_view path, const CodePage& codePage, char separator) {
    const LastCharacter last = LastCharacterOf(path, codePage);
    return last.At != std::string_view::npos && last.At + 1 == path.size() && path[last.At] == separator;
}

std::string WithClosingSeparator(std::string_view path, const CodePage& codePage, char separator) {
    const LastCharacter last = LastCharacterOf(path, codePage);
    std::string closed(path);
    if (last.At == std::string_view::npos) return closed += separator;
    // A separator appended here would become the dangling lead byte's second byte.
    if (!last.Whole) throw BrokenPathError("the path ends inside a double-byte character");
    if (last.At + 1 != path.size() || path[last.At] != separator) closed += separator;
    return closed;
}

std::string JoinPath(std::string_view dir, std::string_view name, const CodePage& codePage, char separator) {
    return WithClosingSeparator(dir, codePage, separator).append(name);
}

const CodePage& SystemCodePage() {
#ifdef _WIN32
    // Built once, on first use, by asking the system about each of the 256 byte values.
    static const CodePage system =
        CodePage::FromLeadBytes([](unsigned char byte) { return IsDBCSLeadByteEx(CP_ACP, byte) != FALSE; });
    return system;
#else
    return kCodePage1252;
#endif
}

const CodePage& PathCodePage() {
#ifdef _WIN32
    if (CurrentPathEncoding() == PathEncoding::Utf8) return kCodePage1252;
#endif
    return SystemCodePage();
}

}  // namespace vx
