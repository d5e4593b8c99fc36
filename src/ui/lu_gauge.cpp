#include "ui/lu_gauge.hpp"

#include <cmath>
#include <limits>

#include "ui/draw_frame_edge.hpp"
#include "window/bitmap.hpp"
#include "window/errors.hpp"

namespace vx::ui {
namespace {

// The percentages the window has always shown (53 of 0..100 as "52 %")
// come out only with x87 extended precision: a 64-bit significand.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be x87 extended precision");

// The fraction of the range that progress has covered, in x87 extended
// precision; false for an empty range. The differences are taken in 64
// bits so that a range wider than 32 bits still gives a fraction within
// 0 and 1.
bool GaugeFraction(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress, long double& fraction) {
    const std::int64_t range = std::int64_t{maxValue} - minValue;
    if (range == 0) return false;
    const std::int64_t done = std::int64_t{progress} - minValue;
    fraction = static_cast<long double>(done) / static_cast<long double>(range);
    return true;
}

}  // namespace

std::string GaugeText(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress) {
    long double fraction = 0;
    if (!GaugeFraction(minValue, maxValue, progress, fraction)) return "error";
    const long double percent = fraction * 100.0L;
    return std::to_string(static_cast<long long>(std::trunc(percent))) + " %";
}

int GaugeSplit(int width, std::int32_t minValue, std::int32_t maxValue, std::int32_t progress) {
    long double fraction = 0;
    if (!GaugeFraction(minValue, maxValue, progress, fraction)) return 0;
    return static_cast<int>(std::trunc(static_cast<long double>(width) * fraction));
}

TLuGauge::TLuGauge(window::Form& parent) : GraphicControl(parent) {
    SetOpaque(true);
    SetWidth(100);
    SetHeight(100);
}

void TLuGauge::SetMinValue(std::int32_t value) {
    if (value == minValue_) return;
    if (value > maxValue_)
        throw window::EInvalidOperation("the gauge's MinValue cannot exceed its MaxValue",
                                        -std::numeric_limits<std::int32_t>::max(),
                                        static_cast<std::int32_t>(std::int64_t{maxValue_} - 1));
    minValue_ = value;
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
    if (value < progress_) progress_ = value;
    Repaint();
}

void TLuGauge::SetProgress(std::int32_t value) {
    if (value < minValue_) {
        value = minValue_;
    } else if (value > maxValue_) {
        value = maxValue_;
    }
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
    DrawFrameEdge(canvas, {0, 0, outerWidth, outerHeight});
    const int w = outerWidth - 4;
    const int h = outerHeight - 4;
    if (w <= 0 || h <= 0) return;  // a frame with no interior

    // Two full-size pictures of the interior, one per colour scheme; the
    // bar is the left part of the first next to the right part of the
    // second, so the text changes colour exactly at the boundary.
    PreparePictures(w, h);
    window::Bitmap& done = *done_;
    window::Bitmap& remaining = *remaining_;
    const std::string text = GaugeText(minValue_, maxValue_, progress_);
    const auto compose = [&](window::Bitmap& bitmap, window::Color fill, window::Color ink) {
        window::Canvas& picture = bitmap.Canvas();
        picture.SetPenColor(fill);
        picture.SetBrushColor(fill);
        picture.Rectangle({0, 0, w, h});
        if (!showText_) return;
        picture.SetFont(Font());
        picture.SetFontColor(ink);
        const window::Size extent = picture.TextExtent(text);
        picture.DrawTextAt(w / 2 - extent.Width / 2, h / 2 - extent.Height / 2, text);
    };
    compose(done, foreColor_, backColor_);
    compose(remaining, backColor_, foreColor_);

    const int split = GaugeSplit(w, minValue_, maxValue_, progress_);
    canvas.CopyRect({2, 2, split + 2, outerHeight - 2}, done.Canvas(), {0, 0, split, h});
    canvas.CopyRect({split + 2, 2, outerWidth - 2, outerHeight - 2}, remaining.Canvas(), {split, 0, w, h});
}

void TLuGauge::PreparePictures(int width, int height) {
    for (std::optional<window::Bitmap>* picture : {&done_, &remaining_}) {
        if (!*picture) picture->emplace();
        // A resize to the same size keeps the bitmap as it is.
        (*picture)->SetHeight(height);
        (*picture)->SetWidth(width);
    }
}

void TLuGauge::ApplyLayout(const GaugeLayout& layout) {
    ApplyBounds(layout.Control);
    ApplyAlign(layout.Control);
    if (layout.ShowText) SetShowText(*layout.ShowText);
    ApplyFont(layout.Control);
    if (layout.ForeColor) SetForeColor(*layout.ForeColor);
    if (layout.BackColor) SetBackColor(*layout.BackColor);
    if (layout.MinValue) SetMinValue(*layout.MinValue);
    if (layout.MaxValue) SetMaxValue(*layout.MaxValue);
    SetProgress(layout.Progress);
}

}  // namespace vx::ui
