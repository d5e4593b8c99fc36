#include "vxpack/text_encoding.hpp"

#include "file/text_conversion.hpp"

namespace vx::tool {

std::optional<std::string> ToPackageText(std::string_view local) {
    return ConvertText(local, TextEncoding::Package, TextEncoding::Utf8);
}

std::optional<std::string> FromPackageText(std::string_view packaged) {
    return ConvertText(packaged, TextEncoding::Utf8, TextEncoding::Package);
}

std::filesystem::path PathOf(std::string_view utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

constexpr char kDigits[] = "0123456789abcdef";

void AppendByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The length of the valid UTF-8 sequence at the start of text and its code
// point, or 0 when it is not one: overlong forms, surrogates and values past
// U+10FFFF are not.
std::size_t Decode(std::string_view text, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool ShownEscaped(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string Displayable(std::string_view packaged) {
    if (auto local = FromPackageText(packaged)) return Printable(*local);
    std::string shown;
    for (char c : packaged) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            shown += c;
        else
            AppendByte(shown, byte);
    }
    return shown;
}

std::size_t InvalidUtf8At(std::string_view text) {
    char32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Decode(text.substr(at), code);
        if (length == 0) return at;
        at += length;
    }
    return std::string_view::npos;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Decode(text.substr(at), code);
        if (length == 0) {
            AppendByte(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (code < 0x80 && ShownEscaped(code)) {
            AppendByte(out, static_cast<unsigned char>(code));
        } else if (ShownEscaped(code)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace vx::tool
