/*
 * Sets up the program's windowing. The Application constructor registers the application window
 * class and the class that forms' windows use, then creates the application window that owns
 * message boxes. ProcessMessages drains the thread's pending messages without waiting.
 * ShowMessageBox converts its texts, disables the thread's other visible, enabled windows for the
 * time of the box, and enables them again afterwards. The free functions report the primary
 * screen's size and its work area.
 */
#include "window/application.hpp"

#include <utility>
#include <vector>

#include "file/text_conversion.hpp"
#include "base/callback_boundary.hpp"
#include "window/errors.hpp"
#include "window/form.hpp"

namespace vx::window {
namespace {

constexpr wchar_t kApplicationWindowClass[] = L"VxApplication";

// The application window needs only default handling.
LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    return CallbackBoundary([&] { return DefWindowProcW(window, message, wParam, lParam); },
                            [] { return LRESULT{0}; });
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon, HBRUSH background) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    // The class cursor is set here, so windows of this class show an arrow without handling
    // WM_SETCURSOR.
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    // An already registered class is accepted, so constructing a second Application in the same
    // process does not throw.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw WindowError("RegisterClassEx failed", GetLastError());
}

// Disables the thread's enabled, visible windows for the time of a modal
// box and enables them again afterwards.
class DisabledThreadWindows {
public:
    // Windows are disabled during construction, and the destructor undoes it, so the disabled span
    // matches this object's lifetime.
    explicit DisabledThreadWindows(HWND except) : except_(except) {
        EnumThreadWindows(GetCurrentThreadId(), &DisabledThreadWindows::Visit, reinterpret_cast<LPARAM>(this));
    }
    DisabledThreadWindows(const DisabledThreadWindows&) = delete;
    DisabledThreadWindows& operator=(const DisabledThreadWindows&) = delete;
    ~DisabledThreadWindows() {
        for (HWND window : disabled_) EnableWindow(window, TRUE);
    }

private:
    // A window is recorded before it is disabled, so every window disabled
    // is enabled again. Should the record fail (no memory), the enumeration
    // stops there: the windows not yet reached stay enabled under the box.
    static BOOL CALLBACK Visit(HWND window, LPARAM self) noexcept {
        return CallbackBoundary(
            [&] {
                auto* list = reinterpret_cast<DisabledThreadWindows*>(self);
                // Windows that are already disabled or hidden are skipped, so they stay as they
                // are afterwards.
                if (window != list->except_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
                    list->disabled_.push_back(window);
                    EnableWindow(window, FALSE);
                }
                return TRUE;
            },
            [] { return FALSE; });
    }
    HWND except_;
    std::vector<HWND> disabled_;
};

}  // namespace

Application::Application(std::string title)
    : instance_(GetModuleHandleW(nullptr)),
      icon_(LoadIconW(instance_, MAKEINTRESOURCEW(kApplicationIconId))),
      title_(std::move(title)) {
    RegisterWindowClass(instance_, kApplicationWindowClass, ApplicationWindowProc, icon_, nullptr);
    RegisterWindowClass(instance_, kFormWindowClass, Form::WindowProcedure, nullptr,
                  reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    const std::wstring caption = ScreenText(title_);
    // A zero-size popup at 0, 0 that this code never shows. It serves as the owner passed to
    // MessageBoxW.
    window_.reset(CreateWindowExW(0, kApplicationWindowClass, caption.c_str(),
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                  0, 0, 0, 0, nullptr, nullptr, instance_, nullptr));
    if (!window_) throw WindowError("the application window could not be created", GetLastError());
}

Application::~Application() = default;

// Returns as soon as the queue is empty. WM_QUIT is removed and dropped, not dispatched.
void Application::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int Application::ShowMessageBox(const std::string& text, const std::string& caption, UINT flags) {
    // The texts are converted before any window is disabled, so a failed conversion leaves every
    // window enabled.
    const std::wstring wideText = ScreenText(text);
    const std::wstring wideCaption = ScreenText(caption);
    DisabledThreadWindows disabled(window_.get());
    return MessageBoxW(window_.get(), wideText.c_str(), wideCaption.c_str(), flags);
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

Screen PrimaryScreen() {
    const Size size{ScreenWidth(), ScreenHeight()};
    RECT area{};
    // If the work area cannot be read, the whole screen is used in its place.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return {size, {0, 0, size.Width, size.Height}};
    return {size, {area.left, area.top, area.right, area.bottom}};
}

}  // namespace vx::window
