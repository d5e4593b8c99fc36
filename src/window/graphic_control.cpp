/*
 * Keeps a control's rectangle, visibility and font on its parent form, and turns each change into
 * invalidation of the parent window so that the form repaints that area. Bounds from the table are
 * kept at 96 DPI and rescaled through the parent's Scale.
 */
#include "window/graphic_control.hpp"

#include <windows.h>

#include "window/form.hpp"
#include "window/handles.hpp"

namespace vx::window {

GraphicControl::GraphicControl(Form& parent) : parent_(parent) {}

void GraphicControl::ApplyLayout(const ControlLayout& layout) {
    designBounds_ = Rect{layout.Left, layout.Top, layout.Left + layout.Width, layout.Top + layout.Height};
    // Scaling comes before alignment, so Client alignment replaces the scaled table bounds with
    // the parent's client area.
    ApplyDpi();
    if (layout.Align != window::Align::None) SetAlign(layout.Align);
    if (layout.Font) SetFont(*layout.Font);
}

void GraphicControl::ApplyDpi() {
    // A control placed only through SetBounds has no table bounds and keeps its pixels when the
    // DPI changes.
    if (!designBounds_) return;
    const Rect& design = *designBounds_;
    SetBounds(parent_.Scale(design.Left), parent_.Scale(design.Top), parent_.Scale(design.Width()),
              parent_.Scale(design.Height()));
}

void GraphicControl::SetBounds(int left, int top, int width, int height) {
    const Rect bounds{left, top, left + width, top + height};
    if (bounds == bounds_) return;
    // Invalidating both before and after the change repaints the area left behind as well as the
    // new one.
    Invalidate();
    bounds_ = bounds;
    Invalidate();
}

void GraphicControl::SetAlign(window::Align align) {
    align_ = align;
    // Client alignment takes the parent's current client size, placed at the origin.
    if (align_ == window::Align::Client) SetBounds(0, 0, parent_.ClientWidth(), parent_.ClientHeight());
}

void GraphicControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (HWND window = parent_.Handle()) {
        const RECT area{bounds_.Left, bounds_.Top, bounds_.Right, bounds_.Bottom};
        // The background is always erased here, since hiding even an opaque control must bring
        // back what lies beneath it.
        InvalidateRect(window, &area, TRUE);
    }
}

const FontSpec& GraphicControl::Font() const noexcept { return parentFont_ ? parent_.Font() : font_; }

FontSpec GraphicControl::DrawingFont() const { return parent_.ScaledFont(Font()); }

void GraphicControl::SetFont(const FontSpec& font) {
    font_ = font;
    parentFont_ = false;
    Invalidate();
}

void GraphicControl::Invalidate() {
    HWND window = parent_.Handle();
    // Nothing is marked while there is no window or the rectangle is empty, as before the first
    // SetBounds.
    if (window == nullptr || bounds_.Width() <= 0 || bounds_.Height() <= 0) return;
    const RECT area{bounds_.Left, bounds_.Top, bounds_.Right, bounds_.Bottom};
    InvalidateRect(window, &area, opaque_ ? FALSE : TRUE);
}

void GraphicControl::Repaint() {
    HWND window = parent_.Handle();
    if (!visible_ || window == nullptr) return;
    if (!opaque_) {
        Invalidate();
        Update();
        return;
    }
    WindowDC dc(window);
    parent_.PaintControl(*this, dc.get());
}

void GraphicControl::Update() {
    if (HWND window = parent_.Handle()) UpdateWindow(window);
}

}  // namespace vx::window
