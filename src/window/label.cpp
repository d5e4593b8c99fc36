/*
 * Label state and painting: ApplyLayout and SetCaption store what Paint draws and invalidate the
 * control. Paint fills the area with kBtnFace unless transparent, then draws the caption
 * left-aligned with tabs expanded, breaking at words only when wrapping is on.
 */
#include "window/label.hpp"

#include <windows.h>

#include "window/contrast.hpp"
#include "window/form.hpp"

namespace vx::window {

Label::Label(Form& parent) : GraphicControl(parent) {}

void Label::ApplyLayout(const LabelLayout& layout) {
    GraphicControl::ApplyLayout(layout.Control);
    transparent_ = layout.Transparent;
    wordWrap_ = layout.WordWrap;
    caption_ = layout.Caption;
    Invalidate();
}

void Label::SetCaption(const std::string& caption) {
    // Setting the same text returns before Invalidate, so it causes no repaint.
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
}

void Label::Paint(Canvas& canvas) {
    const Rect area{0, 0, Width(), Height()};
    if (!transparent_) {
        canvas.SetBrushColor(kBtnFace);
        canvas.FillRect(area);
    }
    const FontSpec font = DrawingFont();
    canvas.SetFont(font);
    canvas.SetFontColor(LabelInk(font.Color, Parent().HighContrast()));
    canvas.DrawFormattedText(area, caption_, DT_LEFT | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0u));
}

}  // namespace vx::window
