/*
 * Wraps the system's taskbar list object for one window. Connect creates it through the libraries
 * seam and initialises it with HrInit, and only then gives it to a Win32TaskbarButton. That button
 * forwards state and value calls for its window. AllowTaskbarButtonCreated registers the shell's
 * button-created message and opens the message filter for it where the system offers the function.
 */
#include "ui/taskbar_button_win32.hpp"

#include "window/dpi.hpp"

namespace vx::ui {
namespace {

constexpr CLSID kTaskbarList{0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};
constexpr IID kITaskbarList3{0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};

}  // namespace

std::unique_ptr<Win32TaskbarButton> Win32TaskbarButton::Connect(window::SystemLibraries& libraries, HWND window) {
    void* made = nullptr;
    // Either a failed HRESULT or a null pointer means no button, and the form keeps running
    // without taskbar progress.
    if (FAILED(libraries.CoCreateInstance(kTaskbarList, kITaskbarList3, &made)) || made == nullptr) return nullptr;
    window::ComReference<ITaskbarList3> list(static_cast<ITaskbarList3*>(made));
    if (FAILED(list->HrInit())) return nullptr;
    // The button takes both the window handle and the initialised list; calls go to that window
    // only.
    return std::make_unique<Win32TaskbarButton>(window, std::move(list));
}

Win32TaskbarButton::Win32TaskbarButton(HWND window, window::ComReference<ITaskbarList3> list) noexcept
    : window_(window), list_(std::move(list)) {}

void Win32TaskbarButton::SetState(TaskbarState state) {
    // Any state other than Normal and Error, None included, maps to no progress.
    TBPFLAG flag = TBPF_NOPROGRESS;
    if (state == TaskbarState::Normal) flag = TBPF_NORMAL;
    if (state == TaskbarState::Error) flag = TBPF_ERROR;
    list_->SetProgressState(window_, flag);
}

void Win32TaskbarButton::SetValue(std::uint64_t completed, std::uint64_t total) {
    list_->SetProgressValue(window_, completed, total);
}

UINT AllowTaskbarButtonCreated(HWND window) {
    const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    // Zero stands for no message, and the form's handler ignores message 0 for that reason.
    if (message == 0) return 0;
    // From Windows 7 on; looked up so that older systems still start.
    using FilterFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    if (const auto allow = window::User32Function<FilterFn>("ChangeWindowMessageFilterEx"))
        allow(window, message, 1 /* MSGFLT_ALLOW */, nullptr);
    return message;
}

}  // namespace vx::ui
