// The Windows half of the text conversion: MultiByteToWideChar and
// WideCharToMultiByte, once each.

#include <windows.h>

#include "file/path.hpp"
#include "file/text_conversion.hpp"

namespace vx {
namespace {

UINT CodePageOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return CP_UTF8;
        case TextEncoding::Package:
            return kPackageCodePage;
        case TextEncoding::System:
            break;
    }
    return CP_ACP;
}

// flags MB_ERR_INVALID_CHARS refuses a text with an invalid sequence; 0
// replaces the sequence.
std::optional<std::wstring> Widen(std::string_view text, UINT codePage, DWORD flags) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::optional<std::wstring> WideFrom(std::string_view text, TextEncoding from) {
    return Widen(text, CodePageOf(from), MB_ERR_INVALID_CHARS);
}

std::optional<std::string> NarrowFrom(std::wstring_view wide, TextEncoding to) {
    const UINT codePage = CodePageOf(to);
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    // There and back: what the code page lacks came out as its default
    // character or a best-fit look-alike, a lone surrogate as U+FFFD, and
    // none of them reads back as the character it stands for.
    const std::optional<std::wstring> back = Widen(text, codePage, MB_ERR_INVALID_CHARS);
    if (!back || *back != wide) return std::nullopt;
    return text;
}

std::wstring ScreenText(std::string_view text) { return Widen(text, kPackageCodePage, 0).value_or(std::wstring()); }

std::optional<std::string> ConvertText(std::string_view text, TextEncoding to, TextEncoding from) {
    const std::optional<std::wstring> wide = WideFrom(text, from);
    if (!wide) return std::nullopt;
    return NarrowFrom(*wide, to);
}

}  // namespace vx
