#include "window/label.hpp"

#include <windows.h>

namespace vx::window {

Label::Label(Form& parent) : GraphicControl(parent) {}

void Label::applyLayout(const LabelLayout& layout) {
    GraphicControl::applyLayout(layout.control);
    setCaption(std::string(layout.caption));
    setTransparent(layout.transparent);
    setWordWrap(layout.wordWrap);
}

void Label::setCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
}

void Label::setWordWrap(bool wordWrap) {
    if (wordWrap == wordWrap_) return;
    wordWrap_ = wordWrap;
    Invalidate();
}

void Label::setTransparent(bool transparent) {
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Invalidate();
}

void Label::Paint(Canvas& canvas) {
    const Rect area{0, 0, Width(), Height()};
    if (!transparent_) {
        canvas.setBrushColor(clBtnFace);
        canvas.fillRect(area);
    }
    canvas.setFont(font());
    canvas.drawText(area, caption_, DT_LEFT | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0u));
}

}  // namespace vx::window
