/*
 * Converts between code page 936 bytes and UTF-16 in two passes each: the first asks for the size,
 * the second fills a string of exactly that size.
 */
#include "window/text_encoding.hpp"

#include <windows.h>

#include "window/errors.hpp"

namespace vx::window {
namespace {

constexpr UINT kChineseCodePage = 936;

}  // namespace

std::wstring WideFromCp936(std::string_view text) {
    // Checked first because a zero length makes the API fail, which would throw here.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // The length is passed explicitly, so no terminator is added and embedded nulls are converted
    // like any other character.
    const int needed = MultiByteToWideChar(kChineseCodePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) throw WindowError("text conversion to UTF-16 failed", GetLastError());
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(kChineseCodePage, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string Cp936FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(kChineseCodePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) throw WindowError("text conversion to code page 936 failed", GetLastError());
    // Characters with no code page 936 form come back as the code page's default character, since
    // no flags are passed.
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(kChineseCodePage, 0, text.data(), length, bytes.data(), needed, nullptr,
                        nullptr);
    return bytes;
}

}  // namespace vx::window
