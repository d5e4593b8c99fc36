#pragma once
// The answer to WM_GETOBJECT for a form's client area: an IAccessible of
// our own that screen readers (and UI Automation clients, through the
// system's bridge) read. It answers from the snapshot the form publishes
// whenever what it shows changes, on COM's threads of the process's
// multi-threaded apartment, never on the window's thread: a reader's call
// is answered at once even while that thread waits without handling
// messages. Once the window is gone, every object a reader still holds
// answers that it is disconnected.

#include <windows.h>

#include <vector>

#include "window/accessible_item.hpp"
#include "window/com_reference.hpp"

namespace vx::window {

class AccessibleObject;
class SystemLibraries;

// A form's side of its object: made with the first snapshot, handed to
// every reader that asks, withdrawn with the window.
class AccessiblePublication {
public:
    explicit AccessiblePublication(SystemLibraries& libraries) noexcept;
    AccessiblePublication(const AccessiblePublication&) = delete;
    AccessiblePublication& operator=(const AccessiblePublication&) = delete;
    // Empties the snapshot and lets the object go.
    ~AccessiblePublication();

    // Whether a snapshot has been published.
    explicit operator bool() const noexcept;

    // Replaces the snapshot with items (the form first, then its children,
    // in client coordinates) and where window and its client area are now.
    void Publish(HWND window, std::vector<AccessibleItem> items);

    // The LRESULT WM_GETOBJECT returns for the client object, or 0 when
    // there is none to give (nothing published, no COM, no oleacc): the
    // caller then lets DefWindowProc answer.
    LRESULT Answer(WPARAM wParam);

private:
    SystemLibraries& libraries_;
    ComReference<AccessibleObject> object_;
    bool shown_ = false;  // the snapshot holds items
};

}  // namespace vx::window
