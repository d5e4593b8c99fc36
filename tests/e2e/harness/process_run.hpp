#pragma once
// One run of a Windows program under observation: started with an exact
// command line, its own temporary folder and current folder; its top-level
// windows watched and recorded in order with timestamps; message boxes
// read and answered; the exit code collected, with a kill on timeout.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/handles.hpp"

namespace vx::e2e {

// A span of time in milliseconds. (<chrono> cannot be used here: its C++20
// unit suffixes hold a character that code page 936 lacks.)
using Milliseconds = std::uint64_t;

struct RunOptions {
    std::filesystem::path Program;
    // Appended to the quoted program path after one blank; nothing is
    // appended when empty, so the line then holds no argument at all.
    std::wstring Arguments;
    // The whole command line, exactly; replaces program + arguments.
    std::optional<std::wstring> CommandLine;
    // TEMP and TMP in the child's environment.
    std::optional<std::filesystem::path> TempDir;
    std::optional<std::filesystem::path> CurrentDir;
    // Further variables for the child's environment (name, value); each
    // replaces one of the same name that the harness's own would pass on.
    std::vector<std::pair<std::wstring, std::wstring>> Environment;
};

struct WindowInfo {
    HWND Handle = nullptr;
    std::wstring ClassName;
    std::wstring Caption;
    bool Visible = false;
    RECT Rect{};
    HWND Owner = nullptr;
};

enum class EventKind { WindowCreated, WindowShown, WindowHidden, WindowGone, MessageBoxShown, Exited, Killed };

struct RunEvent {
    EventKind Kind;
    Milliseconds At;  // since the process was started
    WindowInfo Window;
};

struct MessageBoxInfo {
    WindowInfo Window;
    std::wstring Text;                  // the static control with id 0xFFFF
    std::vector<std::wstring> Buttons;  // captions of the visible buttons
    bool HasOkButton = false;
    WindowInfo OwnerWindow;             // empty handle when unowned
};

struct ExitResult {
    bool Exited = false;  // false: the run timed out and was killed
    DWORD Code = 0;
    Milliseconds At = 0;
};

class ProcessRun {
public:
    explicit ProcessRun(const RunOptions& options);
    // Kills the process when it is still running, so a failed case never
    // leaves a modal box behind.
    ~ProcessRun();
    ProcessRun(const ProcessRun&) = delete;
    ProcessRun& operator=(const ProcessRun&) = delete;

    DWORD ProcessId() const { return processId_; }
    const std::wstring& CommandLine() const { return commandLine_; }

    // The process's top-level windows now.
    std::vector<WindowInfo> TopLevelWindows() const;
    // Waits for a visible message box (dialog class "#32770").
    std::optional<MessageBoxInfo> WaitForMessageBox(Milliseconds timeout);
    // Presses the box's OK button (as a click would: WM_COMMAND IDOK).
    void PressOk(const MessageBoxInfo& box);
    // Waits for the end; kills the process when the timeout passes first.
    ExitResult WaitForExit(Milliseconds timeout);

    // Everything seen so far, in order.
    const std::vector<RunEvent>& Events() const { return events_; }
    bool SawVisibleWindow() const;
    bool SawMessageBox() const;
    std::string DescribeEvents() const;

private:
    void Poll();
    void Pump(Milliseconds slice);
    void Record(EventKind kind, const WindowInfo& window);
    static void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD);

    std::wstring commandLine_;
    OwnedHandle process_;
    DWORD processId_ = 0;
    DWORD mainThreadId_ = 0;
    std::uint64_t started_ = 0;  // GetTickCount64 at the start
    window::OwnedWinEventHook hook_;
    std::vector<RunEvent> events_;
    struct Known {
        HWND Handle;
        bool Visible;
        bool BoxReported;
    };
    std::vector<Known> known_;
    std::optional<ExitResult> exit_;
};

// Reads one window's class, caption, visibility, rectangle and owner.
WindowInfo DescribeWindow(HWND window);
// Reads a message box; nullopt when the window is not one.
std::optional<MessageBoxInfo> ReadMessageBox(HWND window);
const char* EventName(EventKind kind);

}  // namespace vx::e2e
