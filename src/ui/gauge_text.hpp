#pragma once
// What the gauge shows for its state: the percentage text and where its
// two colours meet. Portable, so that what a screen reader and the
// taskbar are told is tested on the host with the same arithmetic.

#include <cstdint>
#include <string>

namespace vx::ui {

// The text the gauge shows for a state: the truncated percentage followed
// by " %", or "error" for an empty range. The fraction and the product are
// computed in x87 extended precision (64-bit significand).
std::string GaugeText(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress);

// Where the bar's colours meet in an interior of the given width: the
// width times the fraction, truncated; 0 for an empty range.
int GaugeSplit(int width, std::int32_t minValue, std::int32_t maxValue, std::int32_t progress);

}  // namespace vx::ui
