/*
 * With a work area whose right is 1920 and bottom 1040, a 320 by 140 window and margin 20 go to
 * (1580, 880).
 */
#include "ui/placement.hpp"

namespace vx::ui {

window::Point MainWindowPlace(const window::Screen& screen, window::Size outer, bool splashFound, int margin) {
    if (splashFound)
        return {screen.WorkArea.Right - outer.Width - margin, screen.WorkArea.Bottom - outer.Height - margin};
    return window::CentredPosition(screen.Extent, outer);
}

}  // namespace vx::ui
