// The Windows half of the system texts: the console's and the system's
// own UTF-16.

#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "base/failure.hpp"
#include "file/handle_owners_win32.hpp"
#include "file/system_text.hpp"
#include "file/text_conversion.hpp"

// The table the object manager and the file systems compare names by
// (case-insensitive opens), not a language's rules. Exported by ntdll;
// the headers declare it only for drivers.
extern "C" WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR unit);

namespace vx {

char16_t SystemUpperCase(char16_t unit) { return static_cast<char16_t>(::RtlUpcaseUnicodeChar(unit)); }

bool WriteToConsole(std::FILE* stream, std::string_view utf8) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return false;
    const auto wide = WideFrom(utf8, TextEncoding::Utf8);
    if (!wide) return false;
    std::fflush(stream);
    const wchar_t* at = wide->data();
    std::size_t left = wide->size();
    while (left > 0) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 14));
        if (!::WriteConsoleW(handle, at, piece, &written, nullptr) || written == 0) break;
        at += written;
        left -= written;
    }
    return true;
}

bool IsTerminal(std::FILE* stream) { return ::_isatty(::_fileno(stream)) != 0; }

std::string SystemErrorWords(std::uint32_t code) {
    // In the user's language, and in UTF-8: the A form would give it in
    // the ANSI code page.
    wchar_t buffer[512] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                          buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::string text = NarrowFrom(std::wstring_view(buffer, length), TextEncoding::Utf8).value_or("");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

ErrorCause CauseOf(std::uint32_t code) {
    switch (code) {
        case ERROR_ACCESS_DENIED:
            return ErrorCause::AccessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ErrorCause::DiskFull;
        case ERROR_WRITE_PROTECT:
            return ErrorCause::ReadOnly;
        default:
            return ErrorCause::Other;
    }
}

std::vector<std::wstring> WideCommandLine() {
    int count = 0;
    const OwnedLocalMemory block(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!block) throw Failure("the command line cannot be read");
    const auto* wide = static_cast<const LPWSTR*>(block.get());
    return std::vector<std::wstring>(wide, wide + count);
}

bool SetProcessEnvironment(const std::string& name, const std::string& value) {
    const std::optional<std::wstring> wideName = WideFrom(name, TextEncoding::Utf8);
    const std::optional<std::wstring> wideValue = WideFrom(value, TextEncoding::Utf8);
    // Through the C library, whose copy of the environment _wsystem hands on.
    return wideName && wideValue && ::_wputenv_s(wideName->c_str(), wideValue->c_str()) == 0;
}

int RunThroughShell(const std::string& command) {
    const std::optional<std::wstring> wide = WideFrom(command, TextEncoding::Utf8);
    if (!wide) return -1;
    std::fflush(nullptr);
    // cmd /c takes away the first and the last quote of a line that starts
    // with one; a pair around the whole line keeps the command's own.
    return ::_wsystem((L"\"" + *wide + L"\"").c_str());
}

}  // namespace vx
