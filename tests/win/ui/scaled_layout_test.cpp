// The windows laid out for the display's DPI. This program runs in the
// tree's 96-DPI prefix and again in a prefix set to 144 and to 192 DPI
// (tests/win/run-at-dpi, which names the DPI in VX_EXPECTED_DPI): the
// progress window, its gauge's text and the splash come out in the
// sizes of the table below for the display it finds.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "setup/seams_win32.hpp"
#include "test_support.hpp"
#include "ui/main_form.hpp"
#include "ui/splash.hpp"
#include "window/bitmap.hpp"
#include "window/dpi.hpp"

namespace {

using vx::ui::TMainForm;
using vx::window::Rect;

// The progress window's table at each scale: every value of the 96-DPI
// layout times DPI/96, rounded half away from zero.
struct Scaled {
    int Dpi;
    int ClientWidth, ClientHeight;
    Rect Icon, Label, Gauge;
    int Edge;            // the gauge's frame
    int GaugeFont;       // its font's height
    int CornerMargin;    // of the placement beside a splash
};

constexpr Scaled kScales[] = {
    {96, 306, 104, {12, 10, 44, 42}, {58, 10, 297, 63}, {58, 70, 297, 93}, 2, -11, 20},
    {120, 383, 130, {15, 13, 55, 53}, {73, 13, 372, 79}, {73, 88, 372, 117}, 3, -14, 25},
    {144, 459, 156, {18, 15, 66, 63}, {87, 15, 446, 95}, {87, 105, 446, 140}, 3, -17, 30},
    {192, 612, 208, {24, 20, 88, 84}, {116, 20, 594, 126}, {116, 140, 594, 186}, 4, -22, 40},
};

const Scaled& ScaleFor(int dpi) {
    for (const Scaled& scale : kScales) {
        if (scale.Dpi == dpi) return scale;
    }
    ADD_FAILURE() << "no table for " << dpi << " DPI";
    return kScales[0];
}

int DisplayDpi() { return vx::window::DpiForWindow(nullptr); }

// The prefix really is at the DPI the runner set: otherwise every case
// below would pass at 96 and prove nothing.
TEST(ScaledLayout, DisplayIsAtTheDpiTheRunnerSet) {
    const char* expected = std::getenv("VX_EXPECTED_DPI");
    EXPECT_EQ(DisplayDpi(), expected ? std::atoi(expected) : 96);
}

int IconSize(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return colour.bmWidth == colour.bmHeight ? colour.bmWidth : -1;
}

// The icon's image of that size drawn on magenta: the corner is clear, and
// the arrow's aqua core lies where the 32-pixel drawing has it, scaled.
void ExpectIconImage(HICON icon, int size) {
    vx::window::Bitmap canvas;
    canvas.SetHeight(size);
    canvas.SetWidth(size);
    HDC dc = canvas.Canvas().Handle();
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    RECT all{0, 0, size, size};
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 255)) << size << ": the clear corner";
    EXPECT_EQ(GetPixel(dc, 25 * size / 64, 5 * size / 32), RGB(0, 255, 255)) << size << ": the arrow";
}

void ExpectLayout(const TMainForm& form, const Scaled& scale) {
    SCOPED_TRACE(std::to_string(scale.Dpi) + " DPI");
    EXPECT_EQ(form.Dpi(), scale.Dpi);
    EXPECT_EQ(form.ClientWidth(), scale.ClientWidth);
    EXPECT_EQ(form.ClientHeight(), scale.ClientHeight);
    EXPECT_EQ(form.IcoImage().BoundsRect(), scale.Icon);
    EXPECT_EQ(form.MessageLabel().BoundsRect(), scale.Label);
    EXPECT_EQ(form.ProgressBar().BoundsRect(), scale.Gauge);
    EXPECT_EQ(IconSize(form.IcoImage().Icon()), scale.Icon.Width()) << "the icon image of that size";
    // The sizes the resource holds (at 120 DPI the system scales one).
    if (scale.Dpi != 120) ExpectIconImage(form.IcoImage().Icon(), scale.Icon.Width());
    EXPECT_EQ(form.MessageLabel().DrawingFont().Height, -12 * scale.Dpi / 96) << "the message's font";
}

// The gauge's interior, read back from the window, against plain GDI text
// in the scaled font: "0 %" in navy on white inside a frame of the scaled
// width.
void ExpectGaugeText(const TMainForm& form, const Scaled& scale) {
    SCOPED_TRACE(std::to_string(scale.Dpi) + " DPI");
    const Rect gauge = scale.Gauge;
    HDC dc = GetDC(form.Handle());
    const vx::testing::PixelGrid shown = vx::testing::CapturePixels(dc, gauge);
    ReleaseDC(form.Handle(), dc);
    const int w = gauge.Width() - 2 * scale.Edge, h = gauge.Height() - 2 * scale.Edge;
    const vx::testing::PixelGrid expected =
        vx::testing::InteriorReference("0 %", w, h, RGB(255, 255, 255), RGB(0, 0, 128), scale.GaugeFont);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) wrong += shown.At(scale.Edge + x, scale.Edge + y) != expected.At(x, y);
    }
    EXPECT_EQ(wrong, 0) << "the gauge's text in the scaled font, inside a frame " << scale.Edge << " wide";
    // The frame's pixels are the system's edge colours, never the bar's.
    EXPECT_EQ(shown.At(0, gauge.Height() / 2), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_NE(shown.At(scale.Edge - 1, gauge.Height() / 2), RGB(255, 255, 255));
}

TEST(ScaledLayout, ProgressWindowAtTheDisplaysDpi) {
    const Scaled& scale = ScaleFor(DisplayDpi());
    TMainForm form(vx::testing::TestApplication());
    ExpectLayout(form, scale);
    form.PlaceAndShow(false);
    form.Repaint();
    ExpectGaugeText(form, scale);
}

// Beside a splash, the window keeps a margin of 20 pixels at 96 DPI from
// the work area's corner, scaled with everything else.
TEST(ScaledLayout, CornerMarginIsScaled) {
    const Scaled& scale = ScaleFor(DisplayDpi());
    RECT workArea{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
    TMainForm form(vx::testing::TestApplication());
    form.PlaceAndShow(true);
    RECT rect{};
    GetWindowRect(form.Handle(), &rect);
    EXPECT_EQ(rect.right, workArea.right - scale.CornerMargin);
    EXPECT_EQ(rect.bottom, workArea.bottom - scale.CornerMargin);
}

// A window moved to a display of another scale: the system's suggested
// rectangle is taken and everything is laid out for the new DPI, and
// back again.
TEST(ScaledLayout, DpiChangeLaysTheWindowOutForTheNewScale) {
    const int start = DisplayDpi();
    TMainForm form(vx::testing::TestApplication());
    form.PlaceAndShow(false);
    for (int dpi : {144, 120, 192, start}) {
        RECT suggested{};
        GetWindowRect(form.Handle(), &suggested);
        OffsetRect(&suggested, 7, 5);
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT now{};
        GetWindowRect(form.Handle(), &now);
        EXPECT_EQ(now.left, suggested.left) << dpi;
        EXPECT_EQ(now.top, suggested.top) << dpi;
        ExpectLayout(form, ScaleFor(dpi));
        ExpectGaugeText(form, ScaleFor(dpi));
    }
}

// The splash keeps the picture's physical size: a picture of 100 by 60
// pixels fills a window of 100 by 60 at 96 DPI, 150 by 90 at 144; scaled
// smoothly, its left half stays red and its right half blue.
TEST(ScaledLayout, SplashKeepsThePicturesPhysicalSize) {
    const int dpi = DisplayDpi();
    auto& application = vx::testing::TestApplication();
    vx::testing::ScratchDirectory directory;
    vx::testing::PixelGrid picture{100, 60, {}};
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) picture.Pixels.push_back(x < 50 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    vx::testing::WriteBitmapFile(directory.Path() + "Setup.bmp", picture);
    TMainForm owner(application);
    std::unique_ptr<vx::ui::TPicForm> splash;
    ASSERT_TRUE(vx::ui::ShowSplash(application, owner, vx::testing::SplashPicturesIn(directory.Path()), splash));
    ASSERT_TRUE(splash && IsWindowVisible(splash->Handle()));

    const int width = MulDiv(100, dpi, 96), height = MulDiv(60, dpi, 96);
    RECT rect{};
    GetWindowRect(splash->Handle(), &rect);
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2) << "centred at its scaled size";

    HDC dc = GetDC(splash->Handle());
    const vx::testing::PixelGrid shown = vx::testing::CapturePixels(dc, {0, 0, width, height});
    ReleaseDC(splash->Handle(), dc);
    int red = 0, blue = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Away from the seam, where the filter may blend the two.
            if (x < width / 2 - 2) red += shown.At(x, y) == RGB(255, 0, 0);
            if (x > width / 2 + 1) blue += shown.At(x, y) == RGB(0, 0, 255);
        }
    }
    EXPECT_EQ(red, (width / 2 - 2) * height) << "the left half";
    EXPECT_EQ(blue, (width - width / 2 - 2) * height) << "the right half";
}

}  // namespace
