/*
 * Writes UTF-8 text to a stream, offering it first to WriteToConsole and writing the raw bytes
 * when that declines. Printf sizes its text with one vsnprintf pass, formats with a second, and
 * prints through Print.
 */
#include "vxpack/console_output.hpp"

#include <cstdarg>
#include <string>

#include "file/system_text.hpp"

namespace vx::tool {

void Print(std::FILE* stream, std::string_view utf8) {
    if (WriteToConsole(stream, utf8)) return;
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

void Printf(std::FILE* stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // A va_list can be walked only once: the sizing pass uses args, the writing pass this copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    Print(stream, text);
}

}  // namespace vx::tool
