// Starts a program and reports how long it takes until one of its
// top-level windows is visible, then ends it. Usage: first_window PROGRAM
// Prints "first_window_ms N".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Shared between the polling loop and the enumeration callback through the LPARAM; Found turns
// true once a visible top-level window of the started process is seen.
struct Search {
    DWORD ProcessId;
    bool Found;
};

// Called by EnumWindows for each top-level window; returning FALSE stops the enumeration at the
// first match, TRUE lets it go on to the next window.
BOOL CALLBACK FindVisible(HWND window, LPARAM context) noexcept {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->ProcessId && IsWindowVisible(window)) {
        search->Found = true;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: first_window PROGRAM\n", stderr);
        return 2;
    }
    // With a null application name CreateProcessW splits the command line itself, so the path is
    // quoted to keep a path with spaces as one program name.
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency{}, begin{}, now{};
    QueryPerformanceFrequency(&frequency);
    // The clock starts before CreateProcessW, so the reported time includes creating the process.
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "first_window: the program could not be started (%lu)\n", GetLastError());
        return 1;
    }
    Search search{process.dwProcessId, false};
    double elapsed = 0;
    // Elapsed is recomputed after each enumeration, so the printed figure is the time of the pass
    // that found the window, within about a 1 ms sleep plus one enumeration.
    while (!search.Found && elapsed < 30000) {
        EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&now);
        elapsed = 1000.0 * static_cast<double>(now.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);
        if (!search.Found) Sleep(1);
    }
    // The program is ended whether or not a window appeared, and its handles are closed only after
    // waiting up to 5 s for it to exit.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!search.Found) {
        std::fputs("first_window: no window within 30 s\n", stderr);
        return 1;
    }
    std::printf("first_window_ms %.1f\n", elapsed);
    return 0;
}
