#include "ui/placement.hpp"

namespace vx::ui {

window::Point MainWindowPlace(const window::Screen& screen, window::Size window, bool splashFound) {
    if (splashFound) return {screen.WorkArea.Right - window.Width - 20, screen.WorkArea.Bottom - window.Height - 20};
    return {(screen.Extent.Width - window.Width) / 2, (screen.Extent.Height - window.Height) / 2};
}

}  // namespace vx::ui
