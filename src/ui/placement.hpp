#pragma once
// Where the progress window goes on the screen.

#include "window/geometry.hpp"

namespace vx::ui {

// With a splash: the bottom right corner, 20 pixels from the screen's
// edges. Without: the middle, by signed division truncating toward zero.
// Neither is limited to the screen; both coordinates may be negative.
window::Point mainWindowPlace(window::Size screen, window::Size window, bool splashFound);

}  // namespace vx::ui
