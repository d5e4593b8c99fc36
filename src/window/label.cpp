#include "window/label.hpp"

#include <windows.h>

#include "window/errors.hpp"
#include "window/text_encoding.hpp"

namespace vx::window {

Label::Label(Form& parent, std::string name) : GraphicControl(parent, std::move(name)) {}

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

bool Label::applyProperty(const FormProperty& property) {
    const std::string& name = property.name;
    if (name == "Caption") {
        setCaption(cp936FromUtf8(formTextValue(property)));
    } else if (name == "WordWrap") {
        setWordWrap(formBoolean(property));
    } else if (name == "Transparent") {
        setTransparent(formBoolean(property));
    } else if (name == "AutoSize") {
        // Our labels always keep the size they are given.
        if (formBoolean(property))
            failAtLine(property.line, "a label cannot size itself to its text");
    } else {
        return GraphicControl::applyProperty(property);
    }
    return true;
}

}  // namespace vx::window
