#include "setup/dll_search.hpp"

#include <windows.h>

namespace vx {

void RestrictDllSearchToSystem() {
    // SetDefaultDllDirectories exists from Windows 8 (and 7 with KB2533623);
    // looked up at run time so older systems still start.
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const FARPROC found = kernel ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
    if (found) {
        const auto setDefault =
            reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void (*)()>(found));
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    // Everywhere: take the current directory out of the search order.
    SetDllDirectoryA("");
}

}  // namespace vx
