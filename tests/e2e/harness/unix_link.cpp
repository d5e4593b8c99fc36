/*
 * Makes and removes Unix symbolic links under Wine by starting /bin/ln or /bin/rm through the Z:
 * drive, with Unix paths taken from Wine's kernel32 export wine_get_unix_file_name. RunOnUnixNames
 * converts the paths, builds the command line, starts the program and waits up to ten seconds.
 * Both public functions then poll the link's attributes every 20 ms, for at most 100 looks (about
 * two seconds). Outside Wine the export is missing, so LinkAsWineDoes returns false and
 * RemoveUnixLink does nothing.
 */
#include "harness/unix_link.hpp"

#include <windows.h>

#include <string>

#include "file/handle_owners_win32.hpp"

namespace vx::e2e {
namespace {

std::wstring FromUnixName(const char* name) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    // With -1 the length includes the terminating null, and pop_back drops it. A failed conversion
    // (0) still gets one character, so the result is empty rather than underflowing.
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
    wide.pop_back();
    return wide;
}

// Wine runs a Unix program such as ln when asked to start it.
bool RunOnUnixNames(const wchar_t* program, const std::wstring& command, const std::filesystem::path& first,
                    const std::filesystem::path* second) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // A null result means the export is absent and nothing is started.
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (found == nullptr) return false;
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(found));
    char* firstName = unixName(first.c_str());
    char* secondName = second != nullptr ? unixName(second->c_str()) : nullptr;
    bool ran = false;
    // The program runs only if every path it needs was converted; when second is null, only first
    // must convert.
    if (firstName != nullptr && (second == nullptr || secondName != nullptr)) {
        // For ln, first is the target and second the link, giving "ln -s <target> <link>".
        std::wstring line = command + L" " + FromUnixName(firstName);
        if (secondName != nullptr) line += L" " + FromUnixName(secondName);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // CreateProcessW may write into the command-line buffer, so it is given line.data() of a
        // non-const string.
        if (CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            const OwnedHandle process(info.hProcess);
            const OwnedHandle thread(info.hThread);
            // Seen under Wine: this wait may end before the Unix program's
            // work shows, so the callers look for its effect.
            WaitForSingleObject(process.get(), 10000);
            ran = true;
        }
    }
    // Both names are freed here on every path, including when the process could not be started.
    HeapFree(GetProcessHeap(), 0, firstName);
    HeapFree(GetProcessHeap(), 0, secondName);
    return ran;
}

}  // namespace

bool LinkAsWineDoes(const std::filesystem::path& link, const std::filesystem::path& target) {
    if (!RunOnUnixNames(L"Z:\\bin\\ln", L"ln -s", target, &link)) return false;
    for (int look = 0; look < 100; ++look) {
        if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(20);
    }
    return false;
}

void RemoveUnixLink(const std::filesystem::path& link) {
    if (!RunOnUnixNames(L"Z:\\bin\\rm", L"rm -f", link, nullptr)) return;
    // Returns whether or not the link went away; the loop stops early once the link's attributes
    // can no longer be read.
    for (int look = 0; look < 100 && GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++look) Sleep(20);
}

}  // namespace vx::e2e
