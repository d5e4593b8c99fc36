#include "vxpack/text_encoding.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <memory>
#endif

namespace vx::tool {
namespace {

#ifdef _WIN32

constexpr UINT kPackageCodePage = 936;

std::optional<std::wstring> toWide(std::string_view text, UINT codePage) {
    if (text.empty()) return std::wstring();
    const int length = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

// UTF-8 takes every valid UTF-16 text; code page 936 must not put a
// look-alike or the default character in place of one it lacks.
std::optional<std::string> fromWide(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) return std::string();
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* defaultFlag = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int length = ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr,
                                             0, nullptr, defaultFlag);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                          defaultFlag);
    if (usedDefault) return std::nullopt;
    // A text that does not come back the same (a character the code page
    // folds into another) cannot be written in it.
    if (codePage != CP_UTF8 && toWide(text, codePage) != std::wstring(wide)) return std::nullopt;
    return text;
}

std::optional<std::string> convert(std::string_view text, UINT to, UINT from) {
    const auto wide = toWide(text, from);
    if (!wide) return std::nullopt;
    return fromWide(*wide, to);
}

#else

struct IconvClose {
    void operator()(void* handle) const noexcept { iconv_close(static_cast<iconv_t>(handle)); }
};

std::optional<std::string> convert(std::string_view text, const char* to, const char* from) {
    const iconv_t opened = iconv_open(to, from);
    if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, IconvClose> handle(opened);
    std::string in(text);
    std::string out(text.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    if (iconv(opened, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    if (iconv(opened, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

#endif

}  // namespace

#ifdef _WIN32

std::optional<std::string> ToPackageText(std::string_view local) { return convert(local, kPackageCodePage, CP_UTF8); }

std::optional<std::string> FromPackageText(std::string_view packaged) {
    return convert(packaged, CP_UTF8, kPackageCodePage);
}

std::optional<std::string> Utf8FromWide(std::wstring_view wide) { return fromWide(wide, CP_UTF8); }

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) { return toWide(utf8, CP_UTF8); }

#else

std::optional<std::string> ToPackageText(std::string_view local) { return convert(local, "CP936", "UTF-8"); }

std::optional<std::string> FromPackageText(std::string_view packaged) {
    return convert(packaged, "UTF-8", "CP936");
}

#endif

std::filesystem::path PathOf(std::string_view utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

constexpr char kDigits[] = "0123456789abcdef";

void appendByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The length of the valid UTF-8 sequence at the start of text and its code
// point, or 0 when it is not one: overlong forms, surrogates and values past
// U+10FFFF are not.
std::size_t decode(std::string_view text, char32_t& code) {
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

bool shownEscaped(char32_t code) {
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
            appendByte(shown, byte);
    }
    return shown;
}

std::size_t InvalidUtf8At(std::string_view text) {
    char32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = decode(text.substr(at), code);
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
        const std::size_t length = decode(text.substr(at), code);
        if (length == 0) {
            appendByte(out, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (code < 0x80 && shownEscaped(code)) {
            appendByte(out, static_cast<unsigned char>(code));
        } else if (shownEscaped(code)) {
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
