// The example application's second stage: the program a publisher's own
// installer would be. It shows where it was started from and what the
// bootstrapper unpacked for it, stays up a few seconds, and notes that it
// ran in the file named by EXAMPLE_LOG when that is set.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Identifier of the timer that closes the window after 5 s.
constexpr UINT_PTR kCloseTimer = 1;
// Painted on every WM_PAINT; it is filled before the window exists, so the first paint already has
// the report.
std::wstring g_text;

// The first call, with no output buffer, returns the wide length and the second fills a string of
// that length; the bytes are taken as code page 936 whatever the system's ANSI code page is.
std::wstring FromCodePage936(const std::string& bytes) {
    const int length = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return wide;
}

// Names the files, not the folders, of the current directory, each indented two spaces and ended
// with CRLF; an empty string when the search finds nothing.
std::string FilesHere() {
    std::string names;
    WIN32_FIND_DATAA entry{};
    // A relative pattern, so the search runs in the current directory, the one the program was
    // started in.
    HANDLE find = FindFirstFileA("*.*", &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names += std::string("  ") + entry.cFileName + "\r\n";
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT area;
            GetClientRect(window, &area);
            // Keeps a 16-pixel margin inside the client area.
            InflateRect(&area, -16, -16);
            // The negative height asks for a character height of 14 logical units; the font is
            // made and deleted on each paint.
            HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"SimSun");
            HGDIOBJ old = SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, g_text.c_str(), static_cast<int>(g_text.size()), &area, DT_LEFT | DT_WORDBREAK);
            // The old font is selected back before the new one is deleted, so the DC never holds a
            // deleted font.
            SelectObject(dc, old);
            DeleteObject(font);
            EndPaint(window, &paint);
            return 0;
        }
        // The timer's first tick destroys the window; WM_DESTROY then posts the quit message that
        // ends the message loop.
        case WM_TIMER:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    char directory[MAX_PATH] = {};
    // The directory the starter set as working directory, shown in the report and written to the
    // log.
    GetCurrentDirectoryA(MAX_PATH, directory);
    const std::string report = std::string("示例应用安装向导\r\n\r\n命令行:\r\n  ") + GetCommandLineA() +
                               "\r\n\r\n工作目录:\r\n  " + directory + "\r\n\r\n已解压的文件:\r\n" + FilesHere();
    g_text = FromCodePage936(report);

    // Appends, so several runs add up in one log; when the file cannot be opened, nothing is
    // written and the window still appears.
    if (const char* log = std::getenv("EXAMPLE_LOG")) {
        if (FILE* file = std::fopen(log, "ab")) {
            std::fprintf(file, "second stage ran\ncommand line: %s\ndirectory: %s\nfiles:\n%s", GetCommandLineA(),
                         directory, FilesHere().c_str());
            std::fclose(file);
        }
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus one in place of a brush handle.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"ExampleSecondStage";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"ExampleSecondStage", FromCodePage936("示例应用 安装").c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, 560, 380,
                                nullptr, nullptr, instance, nullptr);
    // Shown as the starter asked through the show argument.
    ShowWindow(window, show);
    UpdateWindow(window);
    SetTimer(window, kCloseTimer, 5000, nullptr);
    MSG message;
    // The loop stops on WM_QUIT, where GetMessageW returns 0, and on an error, where it returns
    // -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
