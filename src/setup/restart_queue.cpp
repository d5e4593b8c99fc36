#include "setup/restart_queue.hpp"

#include <windows.h>

#include "file/handle_owners_win32.hpp"

namespace vx {

void QueueDeletionsAtRestart(const std::vector<std::wstring>& paths) {
    if (paths.empty()) return;
    constexpr wchar_t kValue[] = L"PendingFileRenameOperations";
    OwnedKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive()) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    std::wstring existing;
    if (RegQueryValueExW(key.get(), kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        existing.assign(size / sizeof(wchar_t), L'\0');
        if (RegQueryValueExW(key.get(), kValue, nullptr, &type, reinterpret_cast<BYTE*>(existing.data()), &size) !=
            ERROR_SUCCESS)
            return;  // changed under us: better nothing than a list cut short
        existing.resize(size / sizeof(wchar_t));
    }
    // The list is pairs of a source and a target (empty for a deletion),
    // ended by an empty source; what others queued is kept pair by pair.
    std::wstring list;
    for (std::size_t at = 0; at < existing.size() && existing[at] != L'\0';) {
        const std::size_t sourceEnd = existing.find(L'\0', at);
        if (sourceEnd == std::wstring::npos) break;
        const std::size_t targetEnd = existing.find(L'\0', sourceEnd + 1);
        if (targetEnd == std::wstring::npos) break;
        list.append(existing, at, targetEnd + 1 - at);
        at = targetEnd + 1;
    }
    for (const std::wstring& path : paths) {
        list.append(L"\\??\\").append(path).append(2, L'\0');
    }
    list += L'\0';
    RegSetValueExW(key.get(), kValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                   static_cast<DWORD>(list.size() * sizeof(wchar_t)));
}

}  // namespace vx
