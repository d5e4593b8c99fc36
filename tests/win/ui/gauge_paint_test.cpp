// What the gauge draws: frame, the two coloured areas, the text in the
// opposite colour on each side, and no GDI objects left behind.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "test_support.hpp"
#include "ui/lu_gauge.hpp"
#include "window/bitmap.hpp"

namespace {

using vx::testing::CapturePixels;
using vx::testing::InteriorReference;
using vx::testing::SunkenEdgeReference;
using vx::testing::PixelGrid;
using vx::ui::TLuGauge;
using vx::window::Bitmap;

// Compared directly with captured pixel values, so the test relies on CapturePixels giving colours
// in the layout RGB builds.
constexpr std::uint32_t kNavy = RGB(0, 0, 128);
constexpr std::uint32_t kWhite = RGB(255, 255, 255);

class GaugePaint : public ::testing::Test {
protected:
    // Each gauge is made on this 300 by 100 form but is only ever painted into a bitmap.
    GaugePaint() : host_(vx::testing::MakeHostForm(300, 100)) {}

    // A gauge like the progress window's, not placed on any form.
    std::unique_ptr<TLuGauge> MainWindowGauge(int width = 239, int height = 23) {
        // The defaults 239 by 23 are the size the paint cases check against.
        auto gauge = std::make_unique<TLuGauge>(*host_);
        gauge->SetWidth(width);
        gauge->SetHeight(height);
        vx::window::FontSpec font;
        font.Name = "MS Sans Serif";
        font.Height = -11;
        font.Style.Bold = true;
        font.Color = vx::window::kBlack;
        gauge->SetFont(font);
        return gauge;
    }

    // Paints into an off-screen bitmap of the gauge's size, so the result does not depend on where
    // or whether a window is shown, then captures every pixel.
    static PixelGrid PaintAlone(TLuGauge& gauge) {
        Bitmap bitmap;
        bitmap.SetHeight(gauge.Height());
        bitmap.SetWidth(gauge.Width());
        gauge.Paint(bitmap.Canvas());
        return CapturePixels(bitmap.Canvas().Handle(), {0, 0, gauge.Width(), gauge.Height()});
    }

    std::unique_ptr<vx::ui::TPicForm> host_;
};

// The sunken edge is two pixels wide on each side, so a 239 by 23 gauge has a 235 by 19 interior
// starting at (2, 2).
bool OnFrame(int x, int y, int width, int height) { return x < 2 || y < 2 || x >= width - 2 || y >= height - 2; }

struct PaintCase {
    const char* What;
    std::int32_t MinValue, MaxValue, Progress;
    bool ShowText;
    // Interior columns filled navy. With 235 columns: 25 % gives 58.75, kept as 58; 50 % gives
    // 117; two of three gives 156.67, kept as 156, while its text reads 66 %. The empty range 7 to
    // 7 gives 0 and the text error.
    int Split;         // width of the navy part
    const char* Text;  // nullptr: no text
};

// Each pixel is checked against the frame reference on the edge, and inside against one of two
// interior references: left of Split navy fill with white text, right of it white fill with navy
// text, so the text changes colour where it crosses. Only the first five wrong pixels are
// reported, all are counted.
TEST_F(GaugePaint, FrameAreasAndTextMatchTheState) {
    const PaintCase cases[] = {
        {"a quarter", 0, 100, 25, true, 58, "25 %"},
        {"half, split through the text", 0, 100, 50, true, 117, "50 %"},
        {"at MinValue", 0, 100, 0, true, 0, "0 %"},
        {"at MaxValue", 0, 100, 100, true, 235, "100 %"},
        {"empty range", 7, 7, 7, true, 0, "error"},
        {"text hidden", 0, 100, 25, false, 58, nullptr},
        {"two thirds", 0, 3, 2, true, 156, "66 %"},
    };
    const PixelGrid frame = SunkenEdgeReference(239, 23);
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto gauge = MainWindowGauge();
        gauge->SetMaxValue(c.MaxValue);
        gauge->SetMinValue(c.MinValue);
        gauge->SetProgress(c.Progress);
        gauge->SetShowText(c.ShowText);
        const PixelGrid pixels = PaintAlone(*gauge);
        const int w = 235, h = 19;
        const PixelGrid done = InteriorReference(c.Text, w, h, kNavy, kWhite);
        const PixelGrid remaining = InteriorReference(c.Text, w, h, kWhite, kNavy);
        int wrong = 0, inkLeft = 0, inkRight = 0;
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 239; ++x) {
                std::uint32_t expected;
                if (OnFrame(x, y, 239, 23)) {
                    expected = frame.At(x, y);
                } else if (x - 2 < c.Split) {
                    expected = done.At(x - 2, y - 2);
                    // A pixel that is not its side's fill colour is ink of the text.
                    inkLeft += expected != kNavy;
                } else {
                    expected = remaining.At(x - 2, y - 2);
                    inkRight += expected != kWhite;
                }
                if (pixels.At(x, y) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels.At(x, y)
                                  << ", expected " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        if (c.Text) {
            EXPECT_GT(inkLeft + inkRight, 20) << "the text should leave ink";
        }
        // At 50 % the split at 117 must cut through the text, leaving ink on both sides.
        if (c.Progress == 50) {
            EXPECT_GT(inkLeft, 0);
            EXPECT_GT(inkRight, 0);
        }
    }
}

// With only the progress set, 25 gives a split of 58, so navy covers columns 2 to 59 and white
// runs from 60 to 236, the last interior column; rows 2 to 20 are all 19 interior rows.
TEST_F(GaugePaint, QuarterIsNavyFromTwoToFiftyNineAndWhiteFromSixty) {
    auto gauge = MainWindowGauge();
    gauge->SetProgress(25);
    const PixelGrid pixels = PaintAlone(*gauge);
    for (int y = 2; y <= 20; ++y) {
        EXPECT_EQ(pixels.At(2, y), kNavy) << y;
        EXPECT_EQ(pixels.At(59, y), kNavy) << y;
        EXPECT_EQ(pixels.At(60, y), kWhite) << y;
        EXPECT_EQ(pixels.At(236, y), kWhite) << y;
    }
}

// The gauge keeps its off-screen pictures from one paint to the next: a
// gauge that has already painted other states and other sizes must paint
// exactly what a gauge painting for the first time does.
TEST_F(GaugePaint, RepaintsAfterStateAndSizeChangesMatchAFirstPaint) {
    struct Step {
        const char* What;
        int Width, Height;
        std::int32_t Progress;
        bool ShowText;
    };
    const Step steps[] = {
        {"first paint", 239, 23, 25, true},
        {"progress moved", 239, 23, 77, true},
        {"text hidden", 239, 23, 77, false},
        {"text back", 239, 23, 100, true},
        {"narrower and lower", 120, 17, 40, true},
        {"wider and taller again", 300, 30, 60, true},
        {"no interior", 4, 4, 60, true},
        {"back to the window's size", 239, 23, 3, true},
    };
    // One gauge goes through every step, while a new one is made for each step with the same size
    // and state; the two must agree pixel for pixel. The 4 by 4 step leaves no interior at all.
    auto reused = MainWindowGauge();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        auto fresh = MainWindowGauge(step.Width, step.Height);
        for (TLuGauge* gauge : {reused.get(), fresh.get()}) {
            gauge->SetWidth(step.Width);
            gauge->SetHeight(step.Height);
            gauge->SetProgress(step.Progress);
            gauge->SetShowText(step.ShowText);
        }
        const PixelGrid expected = PaintAlone(*fresh);
        const PixelGrid pixels = PaintAlone(*reused);
        int wrong = 0;
        for (int y = 0; y < step.Height; ++y)
            for (int x = 0; x < step.Width; ++x) wrong += pixels.At(x, y) != expected.At(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// How many more GDI objects this process could make now: brushes are made
// until the system refuses one (or a generous cap), then all deleted.
// Wine's GetGuiResources counts nothing, so this is the count that works
// on both.
int GdiHeadroom() {
    std::vector<HBRUSH> brushes;
    // The cap ends the loop where the process has no limit; the test below stops when the cap is
    // reached.
    while (brushes.size() < 200000) {
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        if (brush == nullptr) break;
        brushes.push_back(brush);
    }
    for (HBRUSH brush : brushes) DeleteObject(brush);
    return static_cast<int>(brushes.size());
}

TEST_F(GaugePaint, ManyPaintsLeaveNoGdiObjectsBehind) {
    auto gauge = MainWindowGauge();
    Bitmap bitmap;
    bitmap.SetHeight(23);
    bitmap.SetWidth(239);
    // Painted once before counting, so what the first paint loads for good is not taken for a
    // leak.
    gauge->Paint(bitmap.Canvas());  // the first paint may load what the system keeps
    const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const int headroom = GdiHeadroom();
    // Without a limit, counting brushes cannot show a leak, so the test ends here.
    ASSERT_LT(headroom, 200000) << "the process's GDI objects are not limited here";
    for (int i = 0; i < 300; ++i) {
        gauge->SetProgress(i % 101);
        gauge->Paint(bitmap.Canvas());
    }
    // After 300 paints cycling progress from 0 to 100, both the headroom and the system's own
    // count must be unchanged.
    EXPECT_EQ(GdiHeadroom(), headroom) << "after 300 paints";
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), counted) << "after 300 paints";
}

}  // namespace
