#include "window/graphic_control.hpp"

#include <windows.h>

#include <string_view>

#include "window/errors.hpp"
#include "window/form.hpp"
#include "window/handles.hpp"
#include "window/text_encoding.hpp"

namespace vx::window {

GraphicControl::GraphicControl(Form& parent, std::string name) : parent_(parent), name_(std::move(name)) {}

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

bool GraphicControl::applyProperty(const FormProperty& property) {
    const std::string& name = property.name;
    if (name == "Left") {
        setLeft(formInteger(property));
    } else if (name == "Top") {
        setTop(formInteger(property));
    } else if (name == "Width") {
        setWidth(formInteger(property));
    } else if (name == "Height") {
        setHeight(formInteger(property));
    } else if (name == "Visible") {
        setVisible(formBoolean(property));
    } else if (name == "ParentFont") {
        setParentFont(formBoolean(property));
    } else if (name == "Align") {
        const std::string& word = formWord(property);
        if (word == "alNone") {
            setAlign(Align::None);
        } else if (word == "alClient") {
            setAlign(Align::Client);
        } else {
            failAtLine(property.line, "unknown alignment " + word);
        }
    } else if (name.starts_with("Font.")) {
        FontSpec font = this->font();
        if (!applyFontProperty(font, property)) return false;
        setFont(font);
    } else {
        return false;
    }
    return true;
}

Color formColor(const FormProperty& property) {
    if (const auto* number = std::get_if<std::int32_t>(&property.value))
        return static_cast<Color>(*number);
    struct NamedColor {
        std::string_view name;
        Color color;
    };
    static constexpr NamedColor kNames[] = {
        {"clBlack", clBlack}, {"clNavy", clNavy}, {"clWhite", clWhite},
        {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace}};
    for (const NamedColor& named : kNames) {
        if (named.name == formWord(property)) return named.color;
    }
    failAtLine(property.line, "unknown colour " + formWord(property));
}

bool applyFontProperty(FontSpec& font, const FormProperty& property) {
    const std::string& name = property.name;
    if (name == "Font.Name") {
        font.name = cp936FromUtf8(formTextValue(property));
    } else if (name == "Font.Height") {
        font.height = formInteger(property);
    } else if (name == "Font.Color") {
        font.color = formColor(property);
    } else if (name == "Font.Charset") {
        if (const auto* number = std::get_if<std::int32_t>(&property.value)) {
            font.charset = static_cast<std::uint8_t>(*number);
        } else if (formWord(property) == "DEFAULT_CHARSET") {
            font.charset = DEFAULT_CHARSET;
        } else if (formWord(property) == "GB2312_CHARSET") {
            font.charset = GB2312_CHARSET;
        } else {
            failAtLine(property.line, "unknown character set " + formWord(property));
        }
    } else if (name == "Font.Style") {
        FontStyle style;
        for (const std::string& word : formSet(property)) {
            if (word == "bold") {
                style.bold = true;
            } else if (word == "italic") {
                style.italic = true;
            } else if (word == "underline") {
                style.underline = true;
            } else if (word == "strikeOut") {
                style.strikeOut = true;
            } else {
                failAtLine(property.line, "unknown font style " + word);
            }
        }
        font.style = style;
    } else {
        return false;
    }
    return true;
}

}  // namespace vx::window
