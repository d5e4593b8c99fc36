/*
 * Builds the item lists that the accessible object reports for the progress window and the splash.
 * Index 0 is always the window itself.
 */
#include "ui/accessible_items.hpp"

#include "ui/gauge_text.hpp"

namespace vx::ui {

std::string WithoutPrefixes(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example, "a&&b" skips the first '&' at i=1 and appends the second, giving "a&b".
        // "&File" gives "File", and a trailing "x&" stays "x&".
        if (text[i] == '&' && i + 1 < text.size()) ++i;  // the next character, whatever it is
        shown += text[i];
    }
    return shown;
}

std::vector<window::AccessibleItem> ProgressWindowItems(const ProgressWindowState& state) {
    using window::AccessibleRole;
    // The message and gauge indices are the child ids, so kMessageChildId and kGaugeChildId must
    // stay 1 and 2 to fit this size of 3.
    std::vector<window::AccessibleItem> items(3);
    items[0].Role = AccessibleRole::Client;
    items[0].Name = state.Caption;
    items[0].Bounds = state.Client;
    items[kMessageChildId].Role = AccessibleRole::StaticText;
    items[kMessageChildId].Name = WithoutPrefixes(state.Message);
    items[kMessageChildId].Bounds = state.MessageBounds;
    items[kGaugeChildId].Role = AccessibleRole::ProgressBar;
    items[kGaugeChildId].HasValue = true;
    items[kGaugeChildId].Value = GaugeText(state.MinValue, state.MaxValue, state.Progress);
    items[kGaugeChildId].Bounds = state.GaugeBounds;
    return items;
}

std::vector<window::AccessibleItem> SplashItems(std::string_view title, const window::Rect& client) {
    std::vector<window::AccessibleItem> items(1);
    items[0].Role = window::AccessibleRole::Graphic;
    items[0].Name = title;
    items[0].Bounds = client;
    return items;
}

}  // namespace vx::ui
