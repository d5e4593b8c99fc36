// The progress window as its layout table and FormCreate make it.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "file/text_conversion.hpp"
#include "test_support.hpp"
#include "ui/main_form.hpp"
#include "window/bitmap.hpp"

namespace {

using vx::ui::TMainForm;

TEST(MainForm, CreatedHiddenWithCaptionSizeAndDialogFrame) {
    TMainForm form(vx::testing::TestApplication());
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    wchar_t caption[16] = {};
    GetWindowTextW(form.Handle(), caption, 16);
    EXPECT_STREQ(caption, L"\u5B89\u88C5");  // 安装, whatever the ANSI code page
    EXPECT_EQ(form.ClientWidth(), 306);
    EXPECT_EQ(form.ClientHeight(), 104);
    const LONG_PTR style = GetWindowLongPtrW(form.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), vx::testing::TestApplication().Handle());
    EXPECT_EQ(form.Font().Name, vx::NarrowFrom(L"\u5B8B\u4F53", vx::TextEncoding::Package).value());  // 宋体
    EXPECT_EQ(form.Font().Height, -12);
}

// What the shown window has on it, read back from its client area: the
// icon at (12, 10), the message "*" in the rectangle (58, 10)-(297, 63),
// and the gauge at 0 % in the rectangle (58, 70)-(297, 93), with the
// button face around each of them.
TEST(MainForm, ShowsIconMessageAndGaugeInTheirPlaces) {
    TMainForm form(vx::testing::TestApplication());
    form.PlaceAndShow(false);
    form.Repaint();
    HDC dc = GetDC(form.Handle());
    const vx::testing::PixelGrid client = vx::testing::CapturePixels(dc, {0, 0, 306, 104});
    ReleaseDC(form.Handle(), dc);
    const std::uint32_t face = GetSysColor(COLOR_BTNFACE);

    // The icon, as DrawIconEx draws it on the button face.
    vx::window::Bitmap icon;
    icon.SetHeight(32);
    icon.SetWidth(32);
    RECT all{0, 0, 32, 32};
    FillRect(icon.Canvas().Handle(), &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(icon.Canvas().Handle(), 0, 0, vx::testing::TestApplication().Icon(), 0, 0, 0, nullptr, DI_NORMAL);
    const vx::testing::PixelGrid iconPixels = vx::testing::CapturePixels(icon.Canvas().Handle(), {0, 0, 32, 32});
    int wrongIcon = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) wrongIcon += client.At(12 + x, 10 + y) != iconPixels.At(x, y);
    EXPECT_EQ(wrongIcon, 0) << "the icon is not at (12, 10)";

    // The message: ink only inside its rectangle.
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < 104; ++y) {
        for (int x = 46; x < 306; ++x) {
            if (client.At(x, y) != RGB(0, 0, 0)) continue;
            const bool inLabel = x >= 58 && x < 297 && y >= 10 && y < 63;
            (inLabel ? inkInside : inkOutside) += 1;
        }
    }
    EXPECT_GT(inkInside, 0) << "no \"*\" in the message's place";
    EXPECT_EQ(inkOutside, 0);

    // The gauge: the sunken frame exactly on its rectangle, the interior
    // white with "0 %" in navy, bold MS Sans Serif.
    const vx::testing::PixelGrid frame = vx::testing::SunkenEdgeReference(239, 23);
    const vx::testing::PixelGrid interior =
        vx::testing::InteriorReference("0 %", 235, 19, RGB(255, 255, 255), RGB(0, 0, 128));
    int wrongGauge = 0;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 239; ++x) {
            const bool onFrame = x < 2 || y < 2 || x >= 237 || y >= 21;
            const std::uint32_t expected = onFrame ? frame.At(x, y) : interior.At(x - 2, y - 2);
            wrongGauge += client.At(58 + x, 70 + y) != expected;
        }
    }
    EXPECT_EQ(wrongGauge, 0) << "the gauge is not at (58, 70), 239 by 23, showing 0 %";
    for (int y = 70; y < 93; ++y) {
        EXPECT_EQ(client.At(57, y), face) << y;
        EXPECT_EQ(client.At(297, y), face) << y;
    }
    for (int x = 58; x < 297; ++x) {
        EXPECT_EQ(client.At(x, 69), face) << x;
        EXPECT_EQ(client.At(x, 93), face) << x;
    }
}

TEST(MainForm, FormCreateRemovesCloseAndShowsTheIcon) {
    TMainForm form(vx::testing::TestApplication());
    HMENU menu = GetSystemMenu(form.Handle(), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "Close is still there";
    EXPECT_NE(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "the rest stays";

    ASSERT_NE(form.IcoImage().Icon(), nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(form.IcoImage().Icon(), &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

// The work area as this process sees it, set for the time of a case and
// put back afterwards. (Wine keeps a work area set with SPI_SETWORKAREA
// for the process that sets it, which is all a case in this process needs.)
class WorkArea {
public:
    explicit WorkArea(const RECT& area) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0);
        RECT wanted = area;
        set_ = SystemParametersInfoW(SPI_SETWORKAREA, 0, &wanted, 0) != FALSE;
    }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;
    ~WorkArea() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0); }
    bool Taken() const { return set_; }

private:
    RECT saved_{};
    bool set_ = false;
};

// On the test prefix's 1024 by 768 desktop the window is 312 by 129 pixels
// with its frame. Without a splash it is centred on the whole screen,
// wherever a taskbar is; with one, its bottom right corner lies 20 pixels
// inside the work area's, clear of a taskbar. Shown either way.
TEST(MainForm, PlacedByTheSplashRuleClearOfTheTaskbarAndShown) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    struct Case {
        const char* Taskbar;
        RECT Area;
        bool SplashFound;
        POINT Place;
    };
    const Case cases[] = {
        {"none", {0, 0, 1024, 768}, false, {356, 319}},
        {"none", {0, 0, 1024, 768}, true, {692, 619}},
        {"bottom", {0, 0, 1024, 720}, false, {356, 319}},
        {"bottom", {0, 0, 1024, 720}, true, {692, 571}},
        {"right", {0, 0, 962, 768}, false, {356, 319}},
        {"right", {0, 0, 962, 768}, true, {630, 619}},
        {"top", {0, 40, 1024, 768}, true, {692, 619}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("taskbar: ") + c.Taskbar + (c.SplashFound ? ", with a splash" : ", no splash"));
        WorkArea area(c.Area);
        ASSERT_TRUE(area.Taken());
        RECT reported{};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &reported, 0));
        ASSERT_EQ(reported.bottom, c.Area.bottom) << "the work area was not taken";

        TMainForm form(vx::testing::TestApplication());
        form.PlaceAndShow(c.SplashFound);
        RECT rect{};
        GetWindowRect(form.Handle(), &rect);
        EXPECT_EQ(rect.right - rect.left, 312);
        EXPECT_EQ(rect.bottom - rect.top, 129);
        EXPECT_EQ(rect.left, c.Place.x);
        EXPECT_EQ(rect.top, c.Place.y);
        EXPECT_TRUE(IsWindowVisible(form.Handle()));
    }
}

}  // namespace
