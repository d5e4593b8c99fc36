#include "ui/draw_frame_edge.hpp"

#include <windows.h>

namespace vx::ui {

void DrawFrameEdge(window::Canvas& canvas, const window::Rect& rect) {
    RECT copy{rect.Left, rect.Top, rect.Right, rect.Bottom};  // DrawEdge may change its rectangle
    DrawEdge(canvas.Handle(), &copy, EDGE_SUNKEN, BF_RECT);
}

}  // namespace vx::ui
