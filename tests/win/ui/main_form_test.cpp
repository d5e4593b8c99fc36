// The progress window as its form resource and FormCreate make it.

#include <gtest/gtest.h>

#include <windows.h>

#include "test_support.hpp"
#include "ui/main_form.hpp"
#include "ui/placement.hpp"
#include "window/text_encoding.hpp"

namespace {

using vx::ui::TMainForm;

TEST(MainForm, CreatedHiddenWithCaptionSizeAndDialogFrame) {
    TMainForm form(vx::test::testApplication());
    EXPECT_FALSE(IsWindowVisible(form.handle()));
    wchar_t caption[16] = {};
    GetWindowTextW(form.handle(), caption, 16);
    EXPECT_STREQ(caption, L"\u5B89\u88C5");  // 安装, whatever the ANSI code page
    EXPECT_EQ(form.ClientWidth(), 306);
    EXPECT_EQ(form.ClientHeight(), 104);
    const LONG_PTR style = GetWindowLongPtrW(form.handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(GetWindow(form.handle(), GW_OWNER), vx::test::testApplication().handle());
    EXPECT_EQ(form.font().name, vx::window::cp936FromWide(L"\u5B8B\u4F53"));  // 宋体
    EXPECT_EQ(form.font().height, -12);
}

TEST(MainForm, ComponentsSitWhereTheResourcePutsThem) {
    TMainForm form(vx::test::testApplication());
    const struct {
        vx::window::GraphicControl& control;
        vx::window::Rect bounds;
    } cases[] = {
        {form.IcoImage(), {12, 10, 44, 42}},
        {form.MessageLabel(), {58, 10, 297, 63}},
        {form.ProgressBar(), {58, 70, 297, 93}},
    };
    ASSERT_EQ(form.controls().size(), 3u);
    for (const auto& c : cases) EXPECT_EQ(c.control.boundsRect(), c.bounds) << c.control.name();

    EXPECT_EQ(form.MessageLabel().caption(), "*");
    EXPECT_TRUE(form.MessageLabel().wordWrap());
    EXPECT_TRUE(form.MessageLabel().transparent());
    EXPECT_TRUE(form.MessageLabel().parentFont());

    const vx::ui::TLuGauge& gauge = form.ProgressBar();
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    EXPECT_EQ(gauge.Progress(), 0);
    EXPECT_TRUE(gauge.ShowText());
    EXPECT_FALSE(gauge.parentFont());
    EXPECT_EQ(gauge.font().name, "MS Sans Serif");
    EXPECT_EQ(gauge.font().height, -11);
    EXPECT_TRUE(gauge.font().style.bold);
}

TEST(MainForm, FormCreateRemovesCloseAndShowsTheIcon) {
    TMainForm form(vx::test::testApplication());
    HMENU menu = GetSystemMenu(form.handle(), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "Close is still there";
    EXPECT_NE(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), static_cast<UINT>(-1)) << "the rest stays";

    ASSERT_NE(form.IcoImage().icon(), nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(form.IcoImage().icon(), &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST(MainForm, PlacedByTheSplashRuleAndShown) {
    for (bool splashFound : {false, true}) {
        TMainForm form(vx::test::testApplication());
        form.placeAndShow(splashFound);
        const vx::window::Point expected =
            vx::ui::mainWindowPlace(vx::window::primaryScreen(), {form.Width(), form.Height()}, splashFound);
        RECT rect{};
        GetWindowRect(form.handle(), &rect);
        EXPECT_EQ(rect.left, expected.x) << splashFound;
        EXPECT_EQ(rect.top, expected.y) << splashFound;
        EXPECT_TRUE(IsWindowVisible(form.handle()));
    }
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
    bool set() const { return set_; }

private:
    RECT saved_{};
    bool set_ = false;
};

// With a splash, the window keeps clear of a taskbar: 20 pixels inside the
// work area's right and bottom edges, as the system reports them. The
// centred window stays centred on the whole screen.
TEST(MainForm, SplashPlacementKeepsClearOfTheTaskbar) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* taskbar;
        RECT workArea;
    };
    const Case cases[] = {
        {"bottom", {0, 0, width, height - 48}},
        {"right", {0, 0, width - 62, height}},
        {"top", {0, 40, width, height}},
    };
    for (const Case& c : cases) {
        WorkArea area(c.workArea);
        ASSERT_TRUE(area.set()) << c.taskbar;
        RECT reported{};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &reported, 0));
        ASSERT_EQ(reported.bottom, c.workArea.bottom) << c.taskbar << ": the work area was not taken";

        TMainForm withSplash(vx::test::testApplication());
        withSplash.placeAndShow(true);
        RECT rect{};
        GetWindowRect(withSplash.handle(), &rect);
        EXPECT_EQ(rect.right, c.workArea.right - 20) << c.taskbar;
        EXPECT_EQ(rect.bottom, c.workArea.bottom - 20) << c.taskbar;

        TMainForm centred(vx::test::testApplication());
        centred.placeAndShow(false);
        GetWindowRect(centred.handle(), &rect);
        EXPECT_EQ(rect.left, (width - centred.Width()) / 2) << c.taskbar;
        EXPECT_EQ(rect.top, (height - centred.Height()) / 2) << c.taskbar;
    }
}

}  // namespace
