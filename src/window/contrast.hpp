#pragma once
// The colours the windows draw with when the system's high-contrast mode
// is on: the system's own colours in place of the fixed ones, so the text
// stays legible in whatever scheme the user chose. Off, the fixed colours
// stay exactly as they are. Portable: the choice is tested on the host.

#include "window/color.hpp"

namespace vx::window {

inline constexpr Color kHighlight = kSystemColorFlag | 13;      // COLOR_HIGHLIGHT
inline constexpr Color kHighlightText = kSystemColorFlag | 14;  // COLOR_HIGHLIGHTTEXT
inline constexpr Color kWindow = kSystemColorFlag | 5;          // COLOR_WINDOW

// The ink of a label's text: its font's colour, or the window text.
constexpr Color LabelInk(Color fontColor, bool highContrast) { return highContrast ? kWindowText : fontColor; }

// The fill and the text colour of a gauge's done part and of the rest.
struct GaugeColors {
    Color DoneFill;
    Color DoneInk;
    Color RemainingFill;
    Color RemainingInk;
    friend constexpr bool operator==(const GaugeColors&, const GaugeColors&) = default;
};

// Off: the done part in the fore colour with the text in the back colour,
// the rest the other way round. On: the bar in the highlight colour with
// highlight text, the rest in the window colour with window text.
constexpr GaugeColors GaugeColorsFor(Color foreColor, Color backColor, bool highContrast) {
    if (highContrast) return {kHighlight, kHighlightText, kWindow, kWindowText};
    return {foreColor, backColor, backColor, foreColor};
}

}  // namespace vx::window
