#include "ui/draw_frame_edge.hpp"

#include <windows.h>

#include <array>

namespace vx::ui {
namespace {

struct FrameStyle {
    std::uint32_t edge;
    std::uint32_t flags;
};

constexpr std::array<FrameStyle, 6> kFrameStyles = {{
    {EDGE_RAISED, BF_RECT},
    {EDGE_SUNKEN, BF_RECT},
    {EDGE_RAISED, BF_RECT | BF_SOFT},
    {EDGE_SUNKEN, BF_RECT | BF_SOFT},
    {BDR_RAISEDINNER, BF_RECT},
    {BDR_SUNKENOUTER, BF_RECT},
}};

}  // namespace

void DrawFrameEdge(window::Canvas& canvas, const window::Rect& rect, std::uint8_t style) {
    const std::size_t row = style & 0x7F;
    if (row >= kFrameStyles.size()) return;
    RECT copy{rect.left, rect.top, rect.right, rect.bottom};  // DrawEdge may change its rectangle
    DrawEdge(canvas.handle(), &copy, kFrameStyles[row].edge, kFrameStyles[row].flags);
}

}  // namespace vx::ui
