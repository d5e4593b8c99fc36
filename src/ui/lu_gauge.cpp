/*
 * Keeps the gauge's range, progress, text flag and colours, and paints it. Each setter stores and
 * repaints only on a real change. MinValue, Progress and MaxValue stay in order after each setter:
 * the range writers refuse a crossing and pull Progress along, and SetProgress clamps. Paint draws
 * the frame, then builds the interior in two cached bitmaps and copies one column range from each.
 */
#include "ui/lu_gauge.hpp"

#include <limits>

#include "ui/draw_frame_edge.hpp"
#include "window/bitmap.hpp"
#include "window/contrast.hpp"
#include "window/errors.hpp"
#include "window/form.hpp"

namespace vx::ui {

// 100 by 100 until a layout row sets the real bounds.
TLuGauge::TLuGauge(window::Form& parent) : GraphicControl(parent) {
    SetOpaque(true);
    SetWidth(100);
    SetHeight(100);
}

void TLuGauge::SetMinValue(std::int32_t value) {
    if (value == minValue_) return;
    // The exception carries the range MinValue may take, up to one below MaxValue; the subtraction
    // is done in 64 bits before narrowing.
    if (value > maxValue_)
        throw window::EInvalidOperation("the gauge's MinValue cannot exceed its MaxValue",
                                        -std::numeric_limits<std::int32_t>::max(),
                                        static_cast<std::int32_t>(std::int64_t{maxValue_} - 1));
    minValue_ = value;
    // Raising the minimum drags Progress with it: with progress 25, a MinValue of 30 makes
    // progress 30.
    if (progress_ < value) progress_ = value;
    Repaint();
}

void TLuGauge::SetMaxValue(std::int32_t value) {
    if (value == maxValue_) return;
    if (value < minValue_)
        throw window::EInvalidOperation("the gauge's MaxValue cannot fall below its MinValue",
                                        static_cast<std::int32_t>(std::int64_t{minValue_} + 1),
                                        std::numeric_limits<std::int32_t>::max());
    maxValue_ = value;
    // Lowering the maximum pulls Progress down: with progress 25, a MaxValue of 20 makes progress
    // 20.
    if (value < progress_) progress_ = value;
    Repaint();
}

void TLuGauge::SetProgress(std::int32_t value) {
    if (value < minValue_) {
        value = minValue_;
    } else if (value > maxValue_) {
        value = maxValue_;
    }
    // The comparison comes after clamping, so 500 on a gauge already at 100 of 0..100 causes no
    // repaint.
    if (value == progress_) return;
    progress_ = value;
    Repaint();
}

void TLuGauge::SetShowText(bool value) {
    if (value == showText_) return;
    showText_ = value;
    Repaint();
}

void TLuGauge::SetForeColor(window::Color value) {
    if (value == foreColor_) return;
    foreColor_ = value;
    Repaint();
}

void TLuGauge::SetBackColor(window::Color value) {
    if (value == backColor_) return;
    backColor_ = value;
    Repaint();
}

void TLuGauge::Paint(window::Canvas& canvas) {
    const int outerWidth = Width();
    const int outerHeight = Height();
    // Two pixels at 96 DPI, as thick at any other scale.
    const int edge = Parent().Scale(2);
    DrawFrameEdge(canvas, {0, 0, outerWidth, outerHeight}, edge);
    // The interior is the outer size less the frame on both sides: 100 wide with an edge of 2
    // leaves 96.
    const int w = outerWidth - 2 * edge;
    const int h = outerHeight - 2 * edge;
    if (w <= 0 || h <= 0) return;  // a frame with no interior

    // Two full-size pictures of the interior, one per colour scheme; the
    // bar is the left part of the first next to the right part of the
    // second, so the text changes colour exactly at the boundary.
    PreparePictures(w, h);
    // Text and split share one fraction routine, so the printed percentage and the colour boundary
    // agree.
    const std::string text = GaugeText(minValue_, maxValue_, progress_);
    const window::GaugeColors colors = window::GaugeColorsFor(foreColor_, backColor_, Parent().HighContrast());
    // With w 96 and progress 25 of 0..100, split is 24: columns 0..23 show the done colours.
    const int split = GaugeSplit(w, minValue_, maxValue_, progress_);
    const window::FontSpec font = DrawingFont();
    const struct {
        window::Bitmap& Bitmap;
        window::Color Fill, Ink;
        // At split 0 the first part copies an empty rectangle, and at split w the second does.
        int From, To;  // the columns of the interior it shows
    } parts[] = {{*done_, colors.DoneFill, colors.DoneInk, 0, split},
                 {*remaining_, colors.RemainingFill, colors.RemainingInk, split, w}};
    for (const auto& part : parts) {
        window::Canvas& picture = part.Bitmap.Canvas();
        picture.SetPenColor(part.Fill);
        picture.SetBrushColor(part.Fill);
        picture.Rectangle({0, 0, w, h});
        if (showText_) {
            picture.SetFont(font);
            picture.SetFontColor(part.Ink);
            picture.DrawCentredText(w, h, text);
        }
        // Destination columns are shifted right and down by the frame width; the source is the
        // same columns of the picture.
        canvas.CopyRect({part.From + edge, edge, part.To + edge, outerHeight - edge}, picture,
                        {part.From, 0, part.To, h});
    }
}

void TLuGauge::PreparePictures(int width, int height) {
    // The bitmaps are created on the first paint and kept in the optionals; later calls only set
    // their size.
    for (std::optional<window::Bitmap>* picture : {&done_, &remaining_}) {
        if (!*picture) picture->emplace();
        // A resize to the same size keeps the bitmap as it is.
        (*picture)->SetHeight(height);
        (*picture)->SetWidth(width);
    }
}

void TLuGauge::ApplyLayout(const GaugeLayout& layout) {
    // The base layout runs first, so bounds and font are in place before SetProgress clamps and
    // repaints.
    GraphicControl::ApplyLayout(layout.Control);
    SetProgress(layout.Progress);
}

}  // namespace vx::ui
