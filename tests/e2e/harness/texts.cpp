/*
 * Converts between code-page-936 bytes, UTF-16 and UTF-8 with the Win32 conversion calls. Each
 * converter makes one call to size its output and a second to fill it, and returns an empty string
 * for empty input without calling Windows. Printable escapes control characters and then goes
 * through ToUtf8.
 */
#include "harness/texts.hpp"

#include <windows.h>

#include <stdexcept>

namespace vx::e2e {

std::wstring FromCp936(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    // MB_ERR_INVALID_CHARS makes this sizing call return 0 on bytes that are not valid 936 text,
    // so such input throws instead of being silently replaced.
    const int needed = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (needed <= 0) throw std::runtime_error(LastErrorText("text is not valid code page 936"));
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), needed);
    return wide;
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::wstring FromAscii(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) {
        // Each byte is widened unchanged into one UTF-16 unit, which is correct only for ASCII, so
        // any byte above 0x7F is refused.
        if (static_cast<unsigned char>(c) > 0x7F) throw std::invalid_argument("FromAscii: not ASCII");
        wide.push_back(static_cast<wchar_t>(c));
    }
    return wide;
}

std::string Printable(std::wstring_view text) {
    std::wstring shown;
    for (wchar_t c : text) {
        // Each control character becomes two visible characters, so "a\r\nb" (4 characters) is
        // shown as a\r\nb (6 characters).
        if (c == L'\r') shown += L"\\r";
        else if (c == L'\n') shown += L"\\n";
        else if (c == L'\t') shown += L"\\t";
        else shown.push_back(c);
    }
    return ToUtf8(shown);
}

std::string LastErrorText(std::string_view what) {
    return std::string(what) + " (Win32 error " + std::to_string(GetLastError()) + ")";
}

}  // namespace vx::e2e
