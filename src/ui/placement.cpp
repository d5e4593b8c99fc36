#include "ui/placement.hpp"

namespace vx::ui {

window::Point mainWindowPlace(window::Size screen, window::Size window, bool splashFound) {
    if (splashFound) return {screen.width - window.width - 20, screen.height - window.height - 20};
    return {(screen.width - window.width) / 2, (screen.height - window.height) / 2};
}

}  // namespace vx::ui
