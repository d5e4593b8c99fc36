#include "ui/placement.hpp"

namespace vx::ui {

window::Point MainWindowPlace(const window::Screen& screen, window::Size window, bool splashFound, int margin) {
    if (splashFound)
        return {screen.WorkArea.Right - window.Width - margin, screen.WorkArea.Bottom - window.Height - margin};
    return {(screen.Extent.Width - window.Width) / 2, (screen.Extent.Height - window.Height) / 2};
}

}  // namespace vx::ui
