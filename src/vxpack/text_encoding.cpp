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

std::string Displayable(std::string_view packaged) {
    if (auto local = FromPackageText(packaged)) return *local;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    for (char c : packaged) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0xF];
        }
    }
    return shown;
}

}  // namespace vx::tool
