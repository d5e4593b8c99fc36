#pragma once
// What a screen reader is told about the two windows, from what they show.
// Portable: tested on the host; the forms hand these to the window layer's
// accessible object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "window/accessible_item.hpp"

namespace vx::ui {

// A label's text as DrawText draws it: an ampersand is not drawn (it
// underlines the character after it), two in a row draw one, and one at
// the very end is drawn as it is. Code page 936 bytes; an ampersand is
// never the trail byte of a double-byte character there.
std::string WithoutPrefixes(std::string_view text);

// The progress window's state as a screen reader reads it: client area,
// message and gauge, in client coordinates.
struct ProgressWindowState {
    std::string_view Caption;
    window::Rect Client;
    std::string_view Message;
    window::Rect MessageBounds;
    std::int32_t MinValue = 0;
    std::int32_t MaxValue = 0;
    std::int32_t Progress = 0;
    window::Rect GaugeBounds;
};

// The window (a client area named by the caption), then the message as
// static text named as drawn, then the gauge as a progress bar whose value
// is its text ("52 %", "error").
std::vector<window::AccessibleItem> ProgressWindowItems(const ProgressWindowState& state);

// The splash: one graphic named by the package's title, no children.
std::vector<window::AccessibleItem> SplashItems(std::string_view title, const window::Rect& client);

// The child ids of the progress window's items.
inline constexpr long kMessageChildId = 1;
inline constexpr long kGaugeChildId = 2;

}  // namespace vx::ui
