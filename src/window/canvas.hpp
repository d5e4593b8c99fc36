#pragma once
// Drawing on a device context with a pen, a solid brush and a font that
// the canvas creates, selects and releases itself. The canvas does not own
// the device context; whatever it selected is put back when it goes.

#include <windows.h>

#include <string_view>

#include "window/color.hpp"
#include "window/font_spec.hpp"
#include "window/geometry.hpp"
#include "window/handles.hpp"

namespace vx::window {

class Canvas {
public:
    explicit Canvas(HDC dc) noexcept : dc_(dc) {}
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() = default;

    HDC Handle() const noexcept { return dc_; }

    void SetPenColor(Color color);
    // A solid brush of this colour; text drawn afterwards gets it as its
    // opaque background.
    void SetBrushColor(Color color);
    // Face, height, style and character set; the colour too.
    void SetFont(const FontSpec& font);
    void SetFontColor(Color color);

    // Outline with the pen, filled with the brush.
    void Rectangle(const Rect& rect);
    // Fills with the brush, no outline.
    void FillRect(const Rect& rect);
    // Text laid out in a rectangle by DrawText's format flags, on a
    // transparent background.
    void DrawFormattedText(const Rect& rect, std::string_view text, unsigned format);
    // One line of text (TextOut, with the context's background mode)
    // centred in a width x height area at the origin: its extent halved,
    // truncated, off the area's half.
    void DrawCentredText(int width, int height, std::string_view text);
    // A plain pixel copy (SRCCOPY) when the rectangles have the same size;
    // otherwise scaled by the context's stretch mode.
    void CopyRect(const Rect& destination, const Canvas& source, const Rect& sourceRect);

private:
    HDC dc_;
    OwnedPen pen_;
    OwnedBrush brush_;
    OwnedFont font_;
    // After the objects: the context's own ones go back before ours are
    // deleted.
    Selection penSelection_{dc_};
    Selection brushSelection_{dc_};
    Selection fontSelection_{dc_};
};

}  // namespace vx::window
