#pragma once
// Where the progress window goes on the screen.

#include "window/geometry.hpp"

namespace vx::ui {

// The margin of the corner placement at 96 DPI, scaled with the window.
inline constexpr int kCornerMargin = 20;

// With a splash: the bottom right corner of the work area, margin pixels
// inside its right and bottom edges, so that a taskbar (always on top)
// covers no part of the window whatever its size or side. Without: the
// middle of the whole screen, by signed division truncating toward zero.
// Neither is limited to the screen; both coordinates may be negative.
window::Point MainWindowPlace(const window::Screen& screen, window::Size window, bool splashFound,
                              int margin = kCornerMargin);

}  // namespace vx::ui
