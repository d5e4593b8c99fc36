/*
 * Turns a colour value into the RGB that GDI takes.
 */
#include "window/color.hpp"

#include <windows.h>

namespace vx::window {

std::uint32_t ColorToRgb(Color color) {
    // For example, kBtnFace (0x8000000F) gives GetSysColor(15).
    if (color & kSystemColorFlag) return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFF;
}

}  // namespace vx::window
