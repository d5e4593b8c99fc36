#pragma once
// The gauge's frame, drawn with the system's DrawEdge.

#include "window/canvas.hpp"
#include "window/geometry.hpp"

namespace vx::ui {

// Draws a sunken three-dimensional border (EDGE_SUNKEN on all four sides)
// two pixels wide just inside rect.
void DrawFrameEdge(window::Canvas& canvas, const window::Rect& rect);

}  // namespace vx::ui
