#pragma once
// The gauge's frame, drawn with the system's DrawEdge.

#include "window/canvas.hpp"
#include "window/geometry.hpp"

namespace vx::ui {

// Draws a sunken three-dimensional border just inside rect, width pixels
// wide: at 2 (96 DPI) the system's EDGE_SUNKEN on all four sides; wider,
// its outer and inner lines each drawn as many times as half the width
// asks, so the frame keeps its look at any scale.
void DrawFrameEdge(window::Canvas& canvas, const window::Rect& rect, int width = 2);

}  // namespace vx::ui
