#pragma once
// The application object: the program's hidden owner window, its icon
// (icon resource 1001), the dispatching of queued window messages and the
// modal message box. Made once, at the start of the program, on the one
// thread that owns every window.

#include <windows.h>

#include <string>

#include "window/geometry.hpp"
#include "window/handles.hpp"
#include "window/system_libraries.hpp"

namespace vx::window {

inline constexpr int kApplicationIconId = 1001;

class Application {
public:
    // Registers the window classes and creates the hidden window, whose
    // caption is title (code page 936: the program's name, by which the
    // system's task list shows it); raises WindowError when either fails.
    explicit Application(std::string title);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    HINSTANCE Instance() const noexcept { return instance_; }
    HWND Handle() const noexcept { return window_.get(); }
    // The executable's icon resource 1001 (no icon when it has none).
    HICON Icon() const noexcept { return icon_; }
    // The title it was made with; also the caption of its boxes.
    const std::string& Title() const noexcept { return title_; }
    // The libraries screen readers and the taskbar are reached through,
    // loaded when first used.
    SystemLibraries& Libraries() noexcept { return libraries_; }

    // Dispatches every message waiting in the thread's queue, then returns.
    // A WM_QUIT is taken from the queue and dropped: only the program ends
    // its run.
    void ProcessMessages();

    // A modal message box owned by the hidden window; the program's other
    // windows take no input while it is up. Texts are code page 936.
    int ShowMessageBox(const std::string& text, const std::string& caption, UINT flags);

private:
    // Declared first, so it ends last: COM ends after the hidden window.
    SystemLibraries libraries_;
    HINSTANCE instance_;
    HICON icon_;
    std::string title_;
    OwnedWindow window_;
};

// The class name under which every form window is registered.
inline constexpr wchar_t kFormWindowClass[] = L"VxForm";

// The primary display's size in pixels (SM_CXSCREEN, SM_CYSCREEN).
int ScreenWidth();
int ScreenHeight();
// Its size and its work area (SPI_GETWORKAREA), as the placement takes them.
Screen PrimaryScreen();

}  // namespace vx::window
