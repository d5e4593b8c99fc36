/*
 * Answers the process questions through Win32; the program path comes as UTF-16 and is narrowed to
 * UTF-8, and is empty when a character does not survive that.
 */
#include <windows.h>

#include "file/text_conversion.hpp"
#include "file/this_process.hpp"

namespace vx {

long long ProcessId() { return ::GetCurrentProcessId(); }

std::string ThisProgramPath() {
    // The path may be longer than MAX_PATH: grow until it fits.
    for (DWORD room = MAX_PATH; room <= 32768; room *= 2) {
        std::wstring wide(room, L'\0');
        const DWORD length = ::GetModuleFileNameW(nullptr, wide.data(), room);
        if (length == 0) return {};
        // A length equal to room means the path was cut, and the loop tries again with twice the
        // room.
        if (length < room) {
            wide.resize(length);
            return NarrowFrom(wide, TextEncoding::Utf8).value_or(std::string());
        }
    }
    return {};
}

// GetTickCount64 counts milliseconds, so a duration is only as fine as its tick.
double MonotonicSeconds() { return static_cast<double>(::GetTickCount64()) / 1000.0; }

}  // namespace vx
