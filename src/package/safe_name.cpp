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

std::string UnsafeNameReason(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return "the name refers to a directory";
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (kCodePage936.IsLead(byte)) {
            if (at + 1 >= name.size()) return "the name ends inside a double-byte character";
            if (!IsCodePage936Trail(static_cast<unsigned char>(name[at + 1])))
                return "the name holds a byte that is not code page 936 text";
            at += 2;
            continue;
        }
        if (byte == '\\' || byte == '/') return "the name holds a path separator";
        if (byte == ':') return "the name holds a ':'";
        if (byte < 0x20 || byte == 0x7F) return "the name holds a control character";
        ++at;
    }
    // Windows drops trailing dots and blanks: "a." would be written as "a",
    // and ".. " would name the parent directory.
    if (name.back() == '.' || name.back() == ' ') return "the name ends with a dot or a blank";
    if (IsDeviceName(name)) return "the name is a device name";
    return {};
}

std::string UnsafeNameReason(std::string_view name, const CodePage& systemCodePage) {
    if (std::string reason = UnsafeNameReason(name); !reason.empty()) return reason;
    // Only a second byte of code page 936 can turn into a character of its
    // own here, and those are 0x40 and above: a colon or a control byte
    // would have been found already, a backslash not.
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = systemCodePage.CharacterLength(name, at);
        const auto byte = static_cast<unsigned char>(name[at]);
        if (length == 1 && systemCodePage.IsLead(byte))
            return "as the system reads it, the name ends inside a double-byte character";
        if (length == 1 && (byte == '\\' || byte == '/'))
            return "as the system reads it, the name holds a path separator";
        at += length;
    }
    return {};
}

std::vector<CodePageRefusal> RefusingCodePages(std::string_view name) {
    std::vector<CodePageRefusal> refusals;
    for (const AnsiCodePage& page : kAnsiCodePages) {
        if (std::string reason = UnsafeNameReason(name, page.Bytes); !reason.empty())
            refusals.push_back({page.Number, std::move(reason)});
    }
    return refusals;
}

}  // namespace vx
