#include "window/graphic_control.hpp"

#include <windows.h>

#include "window/form.hpp"
#include "window/handles.hpp"

namespace vx::window {

GraphicControl::GraphicControl(Form& parent) : parent_(parent) {}

void GraphicControl::applyLayout(const ControlLayout& layout) {
    applyBounds(layout);
    applyAlign(layout);
    applyFont(layout);
}

void GraphicControl::applyBounds(const ControlLayout& layout) {
    setBounds(layout.left, layout.top, layout.width, layout.height);
}

void GraphicControl::applyAlign(const ControlLayout& layout) {
    if (layout.align != Align::None) setAlign(layout.align);
}

void GraphicControl::applyFont(const ControlLayout& layout) {
    if (layout.font) setFont(*layout.font);
}

void GraphicControl::setBounds(int left, int top, int width, int height) {
    const Rect bounds{left, top, left + width, top + height};
    if (bounds == bounds_) return;
    Invalidate();
    bounds_ = bounds;
    Invalidate();
}

void GraphicControl::setAlign(Align align) {
    align_ = align;
    if (align_ == Align::Client) setBounds(0, 0, parent_.ClientWidth(), parent_.ClientHeight());
}

void GraphicControl::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (HWND window = parent_.handle()) {
        const RECT area{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom};
        InvalidateRect(window, &area, TRUE);
    }
}

const FontSpec& GraphicControl::font() const noexcept { return parentFont_ ? parent_.font() : font_; }

void GraphicControl::setParentFont(bool parentFont) {
    if (parentFont == parentFont_) return;
    if (!parentFont) font_ = parent_.font();
    parentFont_ = parentFont;
    Invalidate();
}

void GraphicControl::setFont(const FontSpec& font) {
    font_ = font;
    parentFont_ = false;
    Invalidate();
}

void GraphicControl::Invalidate() {
    HWND window = parent_.handle();
    if (window == nullptr || bounds_.width() <= 0 || bounds_.height() <= 0) return;
    const RECT area{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom};
    InvalidateRect(window, &area, opaque_ ? FALSE : TRUE);
}

void GraphicControl::Repaint() {
    HWND window = parent_.handle();
    if (!visible_ || window == nullptr) return;
    if (!opaque_) {
        Invalidate();
        Update();
        return;
    }
    WindowDC dc(window);
    parent_.paintControl(*this, dc.get());
}

void GraphicControl::Update() {
    if (HWND window = parent_.handle()) UpdateWindow(window);
}

}  // namespace vx::window
