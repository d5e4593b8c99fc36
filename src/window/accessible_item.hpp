#pragma once
// What a screen reader is told about one part of a window: its role, its
// name and value as the user sees them (code page 936 bytes), and where
// it lies in the window's client area. A window answers with itself first,
// then its children. Portable: the windows' answers are tested on the host.

#include <string>

#include "window/geometry.hpp"

namespace vx::window {

// The system's role numbers (ROLE_SYSTEM_*).
enum class AccessibleRole : long {
    Client = 0x0A,
    Graphic = 0x28,
    StaticText = 0x29,
    ProgressBar = 0x30,
};

struct AccessibleItem {
    AccessibleRole Role = AccessibleRole::Client;
    std::string Name;
    bool HasValue = false;
    std::string Value;
    Rect Bounds;
    friend bool operator==(const AccessibleItem&, const AccessibleItem&) = default;
};

}  // namespace vx::window
