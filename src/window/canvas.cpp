/*
 * Draws on a device context it does not own, with a pen, brush and font it makes itself. Each
 * setter creates the new GDI object and selects it through its Selection member before moving it
 * into the owning field, so the object it replaces is no longer selected when it is deleted.
 * Failed GDI calls raise WindowError carrying GetLastError; text laid out by DrawFormattedText is
 * the exception and raises nothing.
 */
#include "window/canvas.hpp"

#include <string>

#include "file/text_conversion.hpp"
#include "window/errors.hpp"

namespace vx::window {

void Canvas::SetPenColor(Color color) {
    OwnedPen pen(CreatePen(PS_SOLID, 1, ColorToRgb(color)));
    if (!pen) throw WindowError("CreatePen failed", GetLastError());
    penSelection_.Select(pen.get());
    pen_ = std::move(pen);  // the previous pen is no longer selected
}

void Canvas::SetBrushColor(Color color) {
    const COLORREF rgb = ColorToRgb(color);
    // The colour is resolved once, so the brush and the text background get the same RGB even for
    // a system colour.
    OwnedBrush brush(CreateSolidBrush(rgb));
    if (!brush) throw WindowError("CreateSolidBrush failed", GetLastError());
    brushSelection_.Select(brush.get());
    brush_ = std::move(brush);
    SetBkColor(dc_, rgb);
    SetBkMode(dc_, OPAQUE);
}

void Canvas::SetFont(const FontSpec& spec) {
    // The face name is widened for CreateFontW; width 0 lets the system pick the width that
    // matches the height.
    const std::wstring face = ScreenText(spec.Name);
    OwnedFont font(CreateFontW(spec.Height, 0, 0, 0, spec.Style.Bold ? FW_BOLD : FW_NORMAL,
                               spec.Style.Italic, spec.Style.Underline, spec.Style.StrikeOut,
                               spec.Charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str()));
    if (!font) throw WindowError("CreateFont failed", GetLastError());
    fontSelection_.Select(font.get());
    font_ = std::move(font);
    // A font brings its own colour; a later SetFontColor overrides it without remaking the font.
    SetFontColor(spec.Color);
}

void Canvas::SetFontColor(Color color) { SetTextColor(dc_, ColorToRgb(color)); }

void Canvas::Rectangle(const Rect& rect) {
    if (!::Rectangle(dc_, rect.Left, rect.Top, rect.Right, rect.Bottom))
        throw WindowError("Rectangle failed", GetLastError());
}

void Canvas::FillRect(const Rect& rect) {
    // With no brush chosen yet the fill is white, and from then on the background is opaque white
    // too.
    if (!brush_) SetBrushColor(kWhite);
    const RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
    if (!::FillRect(dc_, &area, brush_.get())) throw WindowError("FillRect failed", GetLastError());
}

void Canvas::DrawFormattedText(const Rect& rect, std::string_view text, unsigned format) {
    std::wstring wide = ScreenText(text);
    RECT area{rect.Left, rect.Top, rect.Right, rect.Bottom};
    // The previous mode is put back afterwards, so an OPAQUE mode set by SetBrushColor still holds
    // for later TextOut calls.
    const int previousMode = SetBkMode(dc_, TRANSPARENT);
    DrawTextW(dc_, wide.data(), static_cast<int>(wide.size()), &area, format);
    SetBkMode(dc_, previousMode);
}

void Canvas::DrawCentredText(int width, int height, std::string_view text) {
    const std::wstring wide = ScreenText(text);
    const int length = static_cast<int>(wide.size());
    SIZE size{};
    if (!GetTextExtentPoint32W(dc_, wide.c_str(), length, &size))
        throw WindowError("GetTextExtentPoint32 failed", GetLastError());
    // Example: a 100 by 20 area and a 31 by 13 extent give x = 50 - 15 = 35 and y = 10 - 6 = 4.
    if (!TextOutW(dc_, width / 2 - size.cx / 2, height / 2 - size.cy / 2, wide.c_str(), length))
        throw WindowError("TextOut failed", GetLastError());
}

void Canvas::CopyRect(const Rect& destination, const Canvas& source, const Rect& sourceRect) {
    // An empty or inverted destination draws nothing and raises nothing.
    if (destination.Width() <= 0 || destination.Height() <= 0) return;  // nothing to copy
    if (!StretchBlt(dc_, destination.Left, destination.Top, destination.Width(), destination.Height(),
                    source.dc_, sourceRect.Left, sourceRect.Top, sourceRect.Width(),
                    sourceRect.Height(), SRCCOPY))
        throw WindowError("StretchBlt failed", GetLastError());
}

}  // namespace vx::window
