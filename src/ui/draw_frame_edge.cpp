/*
 * Draws the gauge's sunken frame with DrawEdge, in one call when the width is 2 or less, or line
 * by line inward when it is wider.
 */
#include "ui/draw_frame_edge.hpp"

#include <windows.h>

namespace vx::ui {

void DrawFrameEdge(window::Canvas& canvas, const window::Rect& rect, int width) {
    RECT copy{rect.Left, rect.Top, rect.Right, rect.Bottom};  // DrawEdge may change its rectangle
    if (width <= 2) {
        DrawEdge(canvas.Handle(), &copy, EDGE_SUNKEN, BF_RECT);
        return;
    }
    // For width 5, outer is 2: two outer lines are drawn, then three inner ones, each one pixel
    // further in.
    const int outer = width / 2;
    for (int line = 0; line < width; ++line) {
        DrawEdge(canvas.Handle(), &copy, line < outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER, BF_RECT);
        InflateRect(&copy, -1, -1);
    }
}

}  // namespace vx::ui
