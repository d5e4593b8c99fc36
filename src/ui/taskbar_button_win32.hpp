#pragma once
// The taskbar button seam over the system's ITaskbarList3.

#include <windows.h>
#include <shobjidl.h>

#include <memory>

#include "ui/taskbar_progress.hpp"
#include "window/com_reference.hpp"
#include "window/system_libraries.hpp"

namespace vx::ui {

class Win32TaskbarButton final : public TaskbarButton {
public:
    // The button of window, or none when the system offers no taskbar
    // list (before Windows 7, or no COM).
    static std::unique_ptr<Win32TaskbarButton> Connect(window::SystemLibraries& libraries, HWND window);

    Win32TaskbarButton(HWND window, window::ComReference<ITaskbarList3> list) noexcept;
    void SetState(TaskbarState state) override;
    void SetValue(std::uint64_t completed, std::uint64_t total) override;

private:
    HWND window_;
    window::ComReference<ITaskbarList3> list_;
};

// Lets the system's message that a window's taskbar button exists reach
// window even when this process runs elevated and the shell does not;
// returns the message's number (0 when it cannot be registered).
UINT AllowTaskbarButtonCreated(HWND window);

}  // namespace vx::ui
