#include "vxpack/console_output.hpp"

#include <algorithm>
#include <cstdarg>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "vxpack/text_encoding.hpp"
#endif

namespace vx::tool {

void Print(std::FILE* stream, std::string_view utf8) {
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        if (const auto wide = WideFromUtf8(utf8)) {
            // What the stream holds goes first, in order.
            std::fflush(stream);
            const wchar_t* at = wide->data();
            std::size_t left = wide->size();
            while (left > 0) {
                DWORD written = 0;
                const auto piece = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 14));
                if (!::WriteConsoleW(handle, at, piece, &written, nullptr) || written == 0) return;
                at += written;
                left -= written;
            }
            return;
        }
    }
#endif
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void Printf(std::FILE* stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    Print(stream, text);
}

}  // namespace vx::tool
