#pragma once
// The base of our controls: a rectangle on its parent form with no window
// of its own, drawn on the parent's surface.

#include <optional>

#include "window/canvas.hpp"
#include "window/font_spec.hpp"
#include "window/geometry.hpp"

namespace vx::window {

class Form;

enum class Align { None, Client };

// A control's row in a window's layout table: its place and size on the
// form, its alignment, and its own font (none: the form's).
struct ControlLayout {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    window::Align Align = window::Align::None;
    std::optional<FontSpec> Font = std::nullopt;
};

class GraphicControl {
public:
    explicit GraphicControl(Form& parent);
    GraphicControl(const GraphicControl&) = delete;
    GraphicControl& operator=(const GraphicControl&) = delete;
    virtual ~GraphicControl() = default;

    Form& Parent() const noexcept { return parent_; }
    // Takes the control's row of a layout table: bounds, alignment, font.
    // The bounds are the table's at 96 DPI, scaled to the parent's DPI.
    void ApplyLayout(const ControlLayout& layout);
    // Scales the table's bounds again, to the parent's DPI as it is now.
    void ApplyDpi();

    int Left() const noexcept { return bounds_.Left; }
    int Top() const noexcept { return bounds_.Top; }
    int Width() const noexcept { return bounds_.Width(); }
    int Height() const noexcept { return bounds_.Height(); }
    Rect BoundsRect() const noexcept { return bounds_; }
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

    window::Align Align() const noexcept { return align_; }
    void SetAlign(window::Align align);
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool visible);

    // The font in force: the parent's until SetFont gives one; its height
    // is the table's, at 96 DPI.
    const FontSpec& Font() const noexcept;
    // The same, with its height scaled to the parent's DPI: what is drawn.
    FontSpec DrawingFont() const;
    // Gives the control a font of its own in place of the parent's.
    void SetFont(const FontSpec& font);

    // Opaque controls cover every pixel of their rectangle, so the parent's
    // background is not painted beneath them.
    bool Opaque() const noexcept { return opaque_; }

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

protected:
    void SetOpaque(bool opaque) noexcept { opaque_ = opaque; }

private:
    Form& parent_;
    Rect bounds_;
    std::optional<Rect> designBounds_;
    window::Align align_ = window::Align::None;
    bool visible_ = true;
    bool parentFont_ = true;
    bool opaque_ = false;
    FontSpec font_;
};

}  // namespace vx::window
