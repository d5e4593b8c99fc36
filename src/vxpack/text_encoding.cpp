/*
 * Converts between UTF-8 and the package code page through ConvertText, passes UTF-8 strings to
 * and from std::filesystem paths by way of char8_t, and escapes text for a terminal. Printable and
 * InvalidUtf8At walk the text with DecodeUtf8, whose zero length marks a byte that does not start
 * valid UTF-8; Displayable builds on Printable.
 */
#include "vxpack/text_encoding.hpp"

#include "file/text_conversion.hpp"
#include "file/utf8.hpp"

namespace vx::tool {

std::optional<std::string> ToPackageText(std::string_view local) {
    return ConvertText(local, TextEncoding::Package, TextEncoding::Utf8);
}

std::optional<std::string> FromPackageText(std::string_view packaged) {
    return ConvertText(packaged, TextEncoding::Utf8, TextEncoding::Package);
}

// Going through u8string makes the bytes be read as UTF-8 on every platform.
std::filesystem::path PathOf(std::string_view utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

// The hex digits are lowercase, so byte 0x1B is written "\x1b".
constexpr char kDigits[] = "0123456789abcdef";

void AppendByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

bool ShownEscaped(char32_t code) {
    // These are the C0 controls, DEL and the C1 range, the marks U+200E and U+200F, and the
    // embedding, override and isolate characters U+202A–U+202E and U+2066–U+2069.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string Displayable(std::string_view packaged) {
    // Text that decodes from the package code page is shown as Printable UTF-8; otherwise each
    // byte outside 0x20–0x7E, such as 0xFF, becomes "\xff".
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
        const std::size_t length = DecodeUtf8(text, at, code);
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
        const std::size_t length = DecodeUtf8(text, at, code);
        // An invalid byte is escaped on its own, and decoding resumes at the next byte.
        if (length == 0) {
            AppendByte(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        // Escaped ASCII controls keep the \x form: ESC is written "\x1b".
        if (code < 0x80 && ShownEscaped(code)) {
            AppendByte(out, static_cast<unsigned char>(code));
        } else if (ShownEscaped(code)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(code >> shift) & 0xF];
        } else {
            // Every other character keeps its original bytes.
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace vx::tool
