#pragma once
// The progress gauge: a two-colour bar inside a sunken frame with the
// percentage in its middle, drawn in the opposite colour on each side of
// the bar's boundary.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/gauge_text.hpp"
#include "window/bitmap.hpp"
#include "window/color.hpp"
#include "window/graphic_control.hpp"

namespace vx::ui {

// A gauge's row in a window's layout table: its place and font, and its
// Progress, which has no default and is always given; its other properties
// keep the gauge's defaults.
struct GaugeLayout {
    window::ControlLayout Control = {};
    std::int32_t Progress = 0;
};

class TLuGauge : public window::GraphicControl {
public:
    explicit TLuGauge(window::Form& parent);

    // Takes the gauge's row of a layout table: bounds, alignment, font,
    // then Progress through its writer, clamped into the default range.
    void ApplyLayout(const GaugeLayout& layout);

    std::int32_t MinValue() const noexcept { return minValue_; }
    std::int32_t MaxValue() const noexcept { return maxValue_; }
    std::int32_t Progress() const noexcept { return progress_; }
    bool ShowText() const noexcept { return showText_; }
    window::Color ForeColor() const noexcept { return foreColor_; }
    window::Color BackColor() const noexcept { return backColor_; }

    // Each writer does nothing for the stored value; otherwise it stores
    // and repaints. A MinValue above MaxValue, or a MaxValue below
    // MinValue, raises EInvalidOperation and changes nothing.
    void SetMinValue(std::int32_t value);
    void SetMaxValue(std::int32_t value);
    // Clamped into the range; never fails.
    void SetProgress(std::int32_t value);
    void SetShowText(bool value);
    void SetForeColor(window::Color value);
    void SetBackColor(window::Color value);

    void Paint(window::Canvas& canvas) override;

private:
    // The two off-screen pictures of the interior. A paint runs for every
    // chunk the extraction reads, so they are made once for the gauge's
    // size and made again only when that size changes.
    void PreparePictures(int width, int height);

    std::optional<window::Bitmap> done_;
    std::optional<window::Bitmap> remaining_;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 100;
    std::int32_t progress_ = 25;
    bool showText_ = true;
    window::Color foreColor_ = window::kNavy;
    window::Color backColor_ = window::kWhite;
};

}  // namespace vx::ui
