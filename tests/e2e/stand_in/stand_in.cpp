// A small stand-in Windows program whose behaviour the harness's own
// tests know exactly, so a harness fault is told apart from a fault of
// the program under test. The first argument picks what it does:
//   report  writes its command line, temporary path and current folder
//           to report.txt beside itself, then exits with code 3;
//   box     shows a visible window, then an error box owned by a hidden
//           window, and exits with code 7 once the box is closed;
//   flash   shows a window for a quarter of a second, exits with code 0;
//   hang    waits a minute, for the harness to kill it.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Its texts are code-page-936 bytes, like the program under test.
std::wstring FromCp936(const char* bytes) {
    wchar_t wide[512] = {};
    MultiByteToWideChar(936, 0, bytes, -1, wide, 512);
    return wide;
}

std::wstring FirstArgument(const std::wstring& line) {
    std::size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        at = line.find(L'"', 1);
        at = at == std::wstring::npos ? line.size() : at + 1;
    } else {
        at = line.find(L' ');
        if (at == std::wstring::npos) at = line.size();
    }
    while (at < line.size() && line[at] == L' ') ++at;
    const std::size_t end = line.find(L' ', at);
    return line.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
}

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path);
    return text.substr(0, text.find_last_of(L'\\') + 1);
}

HWND MakeWindow(const wchar_t* caption, DWORD style) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"StandInWindow";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"StandInWindow", caption, style, 100, 100, 300, 200, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}

void WriteUtf16Line(std::ofstream& out, const std::wstring& text) {
    out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
    out.write(reinterpret_cast<const char*>(L"\n"), sizeof(wchar_t));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::wstring line = GetCommandLineW();
    const std::wstring mode = FirstArgument(line);
    if (mode == L"report") {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        wchar_t current[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH + 1, current);
        std::ofstream out(std::filesystem::path(OwnFolder() + L"report.txt"), std::ios::binary);
        WriteUtf16Line(out, line);
        WriteUtf16Line(out, temp);
        WriteUtf16Line(out, current);
        return 3;
    }
    if (mode == L"box") {
        HWND shown = MakeWindow(L"stand-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        UpdateWindow(shown);
        HWND owner = MakeWindow(L"owner", WS_POPUP);
        const std::wstring text = FromCp936("替身程序的消息:\r\n  第二行");
        const std::wstring caption = FromCp936("错误");
        MessageBoxW(owner, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
        return 7;
    }
    if (mode == L"flash") {
        // Wine reports a window's creation but not its showing, so the
        // harness sees a window by looking; a quarter of a second is a
        // few of its looks even on a loaded machine, and still a flash.
        HWND flash = MakeWindow(L"flash", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        Sleep(250);
        DestroyWindow(flash);
        return 0;
    }
    if (mode == L"hang") {
        Sleep(60000);
        return 1;
    }
    return 2;
}
