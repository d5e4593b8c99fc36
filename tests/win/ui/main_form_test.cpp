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
        const vx::window::Point expected = vx::ui::mainWindowPlace(
            {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, {form.Width(), form.Height()},
            splashFound);
        RECT rect{};
        GetWindowRect(form.handle(), &rect);
        EXPECT_EQ(rect.left, expected.x) << splashFound;
        EXPECT_EQ(rect.top, expected.y) << splashFound;
        EXPECT_TRUE(IsWindowVisible(form.handle()));
    }
}

}  // namespace
