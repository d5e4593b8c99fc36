#include "harness/unix_link.hpp"

#include <windows.h>

#include <string>

#include "window/handles.hpp"

namespace vx::e2e {
namespace {

std::wstring FromUnixName(const char* name) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.data(), length);
    wide.pop_back();
    return wide;
}

}  // namespace

// Wine runs a Unix program such as ln when asked to start it.
bool LinkAsWineDoes(const std::filesystem::path& link, const std::filesystem::path& target) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (found == nullptr) return false;
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(found));
    char* linkName = unixName(link.c_str());
    char* targetName = unixName(target.c_str());
    bool made = false;
    if (linkName != nullptr && targetName != nullptr) {
        std::wstring line = L"ln -s " + FromUnixName(targetName) + L" " + FromUnixName(linkName);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            const window::OwnedHandle process(info.hProcess);
            const window::OwnedHandle thread(info.hThread);
            WaitForSingleObject(process.get(), 10000);
            // Wine may take a moment to see a name made from the Unix side.
            for (int look = 0; look < 100 && !made; ++look) {
                made = GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
                if (!made) Sleep(20);
            }
        }
    }
    HeapFree(GetProcessHeap(), 0, linkName);
    HeapFree(GetProcessHeap(), 0, targetName);
    return made;
}

}  // namespace vx::e2e
