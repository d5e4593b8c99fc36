// A bystander that notices a request to end the Windows session. Under
// Wine a restart request does not restart anything; it asks every
// top-level window whether the session may end. This program keeps such
// a window and writes one line per question to the file named on its
// command line, so a test can tell whether a run asked for a restart. It
// agrees, as any program would, and so is ended by the request; otherwise
// it ends when it is killed or after ten minutes.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string gLog;

void Append(const char* line) {
    if (FILE* file = std::fopen(gLog.c_str(), "ab")) {
        std::fputs(line, file);
        std::fclose(file);
    }
}

LRESULT CALLBACK WitnessProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERYENDSESSION:
        Append("queryendsession\n");
        return TRUE;
    case WM_ENDSESSION:
        Append(wParam ? "endsession yes\n" : "endsession no\n");
        return 0;
    case WM_TIMER:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
    gLog = arguments;
    if (gLog.empty()) return 2;

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WitnessProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "VxRestartWitness";
    if (!RegisterClassA(&windowClass)) return 3;
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "restart witness", WS_POPUP, 0, 0, 1,
                                  1, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 4;
    SetTimer(window, 1, 10 * 60 * 1000, nullptr);
    Append("ready\n");

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyWindow(window);
    return 0;
}
