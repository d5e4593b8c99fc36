#include "package/safe_name.hpp"

#include <array>

#include "package/ascii.hpp"

namespace vx {
namespace {

// Windows opens these devices in every directory, with any extension: the
// bytes written would land in a device, not in a file.
bool IsDeviceName(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const std::string upper = AsciiUpper(base);
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : kPlain) {
        if (upper == device) return true;
    }
    if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
        upper[3] <= '9')
        return true;
    return false;
}

}  // namespace

NameFlaw FlawOfName(std::string_view name) {
    if (name.empty()) return NameFlaw::Empty;
    if (name == "." || name == "..") return NameFlaw::Directory;
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (kCodePage936.IsLead(byte)) {
            if (at + 1 >= name.size()) return NameFlaw::EndsInsideCharacter;
            if (!IsCodePage936Trail(static_cast<unsigned char>(name[at + 1])))
                return NameFlaw::NotCodePage936;
            at += 2;
            continue;
        }
        if (byte == '\\' || byte == '/') return NameFlaw::PathSeparator;
        if (byte == ':') return NameFlaw::Colon;
        if (byte < 0x20 || byte == 0x7F) return NameFlaw::ControlCharacter;
        ++at;
    }
    // Windows drops trailing dots and blanks: "a." would be written as "a",
    // and ".. " would name the parent directory.
    if (name.back() == '.' || name.back() == ' ') return NameFlaw::EndsWithDotOrBlank;
    if (IsDeviceName(name)) return NameFlaw::DeviceName;
    return NameFlaw::None;
}

NameFlaw FlawOfName(std::string_view name, const CodePage& systemCodePage) {
    if (const NameFlaw flaw = FlawOfName(name); flaw != NameFlaw::None) return flaw;
    // Only a second byte of code page 936 can turn into a character of its
    // own here, and those are 0x40 and above: a colon or a control byte
    // would have been found already, a backslash not.
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = systemCodePage.CharacterLength(name, at);
        const auto byte = static_cast<unsigned char>(name[at]);
        if (length == 1 && systemCodePage.IsLead(byte))
            return NameFlaw::SystemEndsInsideCharacter;
        if (length == 1 && (byte == '\\' || byte == '/'))
            return NameFlaw::SystemPathSeparator;
        at += length;
    }
    return NameFlaw::None;
}

std::vector<CodePageRefusal> RefusingCodePages(std::string_view name) {
    std::vector<CodePageRefusal> refusals;
    for (const AnsiCodePage& page : kAnsiCodePages) {
        if (const NameFlaw flaw = FlawOfName(name, page.Bytes); flaw != NameFlaw::None)
            refusals.push_back({page.Number, flaw});
    }
    return refusals;
}

}  // namespace vx
