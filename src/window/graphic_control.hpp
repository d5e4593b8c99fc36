#pragma once
// The base of our controls: a rectangle on its parent form with no window
// of its own, drawn on the parent's surface.

#include <string>
#include <string_view>

#include "window/canvas.hpp"
#include "window/font_spec.hpp"
#include "window/form_text.hpp"
#include "window/geometry.hpp"

namespace vx::window {

class Form;

enum class Align { None, Client };

class GraphicControl {
public:
    GraphicControl(Form& parent, std::string name);
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;
    virtual ~GraphicControl() = default;

    const std::string& name() const noexcept { return name_; }
    // The class name form resources know the control by (TImage, TLabel);
    // each control class also names it as kClassName, which is how a form
    // hands out its components by class without run-time type information.
    virtual std::string_view className() const noexcept = 0;
    Form& parent() const noexcept { return parent_; }

    int Left() const noexcept { return bounds_.left; }
    int Top() const noexcept { return bounds_.top; }
    int Width() const noexcept { return bounds_.width(); }
    int Height() const noexcept { return bounds_.height(); }
    Rect boundsRect() const noexcept { return bounds_; }
    void setBounds(int left, int top, int width, int height);
    void setLeft(int left) { setBounds(left, Top(), Width(), Height()); }
    void setTop(int top) { setBounds(Left(), top, Width(), Height()); }
    void setWidth(int width) { setBounds(Left(), Top(), width, Height()); }
    void setHeight(int height) { setBounds(Left(), Top(), Width(), height); }

    Align align() const noexcept { return align_; }
    void setAlign(Align align);
    bool Visible() const noexcept { return visible_; }
    void setVisible(bool visible);

    // The font in force: the parent's while ParentFont is set.
    const FontSpec& font() const noexcept;
    bool parentFont() const noexcept { return parentFont_; }
    void setParentFont(bool parentFont);
    // Gives the control a font of its own (ParentFont becomes false).
    void setFont(const FontSpec& font);

    // Opaque controls cover every pixel of their rectangle, so the parent's
    // background is not painted beneath them.
    bool opaque() const noexcept { return opaque_; }

    // Draws the whole control; the canvas's origin is the control's top
    // left corner and its clipping the control's rectangle.
    virtual void Paint(Canvas& canvas) = 0;

    // Marks the control's rectangle for the parent's next paint.
    void Invalidate();
    // While the control is visible and its parent window exists: an opaque
    // control is painted at once through the parent's device context,
    // clipped to its rectangle; any other is invalidated and the parent
    // updated. Otherwise nothing.
    void Repaint();
    // Paints whatever of the parent is invalid, at once (UpdateWindow).
    void Update();

    // Takes one property of a form resource. Returns false when the name
    // is none of the control's; raises FormResourceError on a bad value.
    virtual bool applyProperty(const FormProperty& property);

protected:
    void setOpaque(bool opaque) noexcept { opaque_ = opaque; }

private:
    Form& parent_;
    std::string name_;
    Rect bounds_;
    Align align_ = Align::None;
    bool visible_ = true;
    bool parentFont_ = true;
    bool opaque_ = false;
    FontSpec font_;
};

// Reads a font property (Font.Name, Font.Height, Font.Style, Font.Color,
// Font.Charset) into font; false when the name is no font property.
bool applyFontProperty(FontSpec& font, const FormProperty& property);
// A colour word (clBlack, clNavy, clWhite, clWindowText, clBtnFace) or a
// whole number.
Color formColor(const FormProperty& property);

}  // namespace vx::window
