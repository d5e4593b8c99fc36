#pragma once
// Frame styles drawn with the system's DrawEdge.

#include <cstdint>

#include "window/canvas.hpp"
#include "window/geometry.hpp"

namespace vx::ui {

// Draws the border of rect in the style whose number is the low seven bits
// of style (0 raised, 1 sunken, 2 raised soft, 3 sunken soft, 4 raised
// inner, 5 sunken outer); rect itself is left unchanged. Styles above 5
// draw nothing.
void DrawFrameEdge(window::Canvas& canvas, const window::Rect& rect, std::uint8_t style);

}  // namespace vx::ui
