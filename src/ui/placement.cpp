#include "ui/placement.hpp"

namespace vx::ui {

window::Point MainWindowPlace(const window::Screen& screen, window::Size window, bool splashFound) {
    if (splashFound) return {screen.workArea.right - window.width - 20, screen.workArea.bottom - window.height - 20};
    return {(screen.size.width - window.width) / 2, (screen.size.height - window.height) / 2};
}

}  // namespace vx::ui
