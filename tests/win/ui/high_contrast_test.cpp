// The progress window in high contrast: the message and the gauge drawn in
// the system's colours while the mode is on, the fixed ones once it is off
// again. Wine cannot switch the system's mode, so the form's own setting is
// switched, and the system's colours are made distinct for the time of the
// case so that each one can be told apart on the screen.

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <map>

#include "test_support.hpp"
#include "ui/main_form.hpp"

namespace {

using vx::ui::TMainForm;

constexpr std::array<int, 5> kElements{COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_WINDOW,
                                       COLOR_BTNFACE};

// Sets distinct system colours and puts the old ones back at the end.
class DistinctSystemColours {
public:
    DistinctSystemColours() {
        for (std::size_t i = 0; i < kElements.size(); ++i) saved_[i] = GetSysColor(kElements[i]);
        const std::array<COLORREF, 5> colours{RGB(0, 128, 0), RGB(128, 0, 128), RGB(255, 255, 0), RGB(0, 0, 0),
                                              RGB(64, 64, 64)};
        SetSysColors(static_cast<int>(kElements.size()), kElements.data(), colours.data());
    }
    DistinctSystemColours(const DistinctSystemColours&) = delete;
    DistinctSystemColours& operator=(const DistinctSystemColours&) = delete;
    ~DistinctSystemColours() { SetSysColors(static_cast<int>(kElements.size()), kElements.data(), saved_.data()); }

private:
    std::array<COLORREF, 5> saved_{};
};

vx::testing::PixelGrid Client(const TMainForm& form) {
    HDC dc = GetDC(form.Handle());
    const vx::testing::PixelGrid client = vx::testing::CapturePixels(dc, {0, 0, 306, 104});
    ReleaseDC(form.Handle(), dc);
    return client;
}

// How many pixels of each colour a rectangle of the client area holds.
std::map<COLORREF, int> Census(const vx::testing::PixelGrid& client, int left, int top, int right, int bottom) {
    std::map<COLORREF, int> count;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++count[client.At(x, y)];
    return count;
}

TEST(HighContrast, MessageAndGaugeTakeTheSystemsColoursWhileOn) {
    const DistinctSystemColours colours;
    TMainForm form(vx::testing::TestApplication());
    form.MessageLabel().SetCaption("Setup");
    form.ProgressBar().SetProgress(50);
    form.PlaceAndShow(false);
    form.SetHighContrast(true);
    form.Repaint();
    const vx::testing::PixelGrid on = Client(form);

    // The gauge's interior (58, 70)-(297, 93) inside its 2-pixel frame, split
    // at 50 %: the bar in highlight with highlight text, the rest in the
    // window colour with window text; the text on both, and none of the
    // fixed navy and white.
    const auto bar = Census(on, 60, 72, 60 + 117, 91);
    const auto rest = Census(on, 60 + 117, 72, 295, 91);
    EXPECT_GT(bar.count(GetSysColor(COLOR_HIGHLIGHT)), 0u);
    EXPECT_GT(bar.count(GetSysColor(COLOR_HIGHLIGHTTEXT)), 0u) << "the text's left half";
    EXPECT_GT(rest.count(GetSysColor(COLOR_WINDOW)), 0u);
    EXPECT_GT(rest.count(GetSysColor(COLOR_WINDOWTEXT)), 0u) << "the text's right half";
    for (const auto& part : {bar, rest}) {
        EXPECT_EQ(part.count(RGB(0, 0, 128)), 0u);
        EXPECT_EQ(part.count(RGB(255, 255, 255)), 0u);
    }

    // The message in window text on the face; never the fixed black.
    const auto message = Census(on, 58, 10, 297, 63);
    EXPECT_GT(message.count(GetSysColor(COLOR_WINDOWTEXT)), 0u);
    EXPECT_EQ(message.count(RGB(0, 0, 0)), 0u) << "black (the fixed colour) is the window colour here only";

    // A change of the setting is read again and redrawn: off (as Wine always
    // says), the fixed colours come back, navy and white with black text.
    SendMessageW(form.Handle(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_FALSE(form.HighContrast());
    form.Update();
    const vx::testing::PixelGrid off = Client(form);
    const auto offBar = Census(off, 60, 72, 60 + 117, 91);
    EXPECT_EQ(offBar.count(GetSysColor(COLOR_HIGHLIGHT)), 0u);
    EXPECT_GT(offBar.count(RGB(0, 0, 128)), 0u);
    EXPECT_GT(offBar.count(RGB(255, 255, 255)), 0u);
    EXPECT_GT(Census(off, 58, 10, 297, 63).count(RGB(0, 0, 0)), 0u);
}

}  // namespace
