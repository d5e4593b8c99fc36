// Setup.exe's windows as the user sees them: the progress window with its
// caption, message and gauge, where it is placed, and the splash.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>

#include "setup_fixture.hpp"
#include "ui/main_form.hpp"
#include "window/application.hpp"

namespace vx::e2e {
namespace {

constexpr char kStarting[] = "安装程序正在启动Vardenix(TM)安装程序向导,以帮助完成接下来的工作,请稍候...";
// The message label and the gauge in the progress window's client area.
constexpr RECT kLabel{58, 10, 58 + 239, 10 + 53};
constexpr RECT kGauge{58, 70, 58 + 239, 70 + 23};
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Forty empty entries before a small file: the run spends four seconds on
// them (two reads of 50 ms each), so the windows can be looked at with the
// gauge early on its way. There is no setup.exe, so the run ends quietly after the
// extraction and its two-second pause.
PackageSpec SlowPackage(std::string title) {
    PackageSpec spec;
    spec.Title = std::move(title);
    for (int i = 0; i < 40; ++i) spec.Entries.emplace_back("empty" + std::to_string(i) + ".txt", "");
    spec.Entries.emplace_back("readme.txt", "read me");
    return spec;
}

// Polls the run for a visible top-level window that matches.
template <class Match>
std::optional<WindowInfo> WaitForWindow(ProcessRun& run, Match match, Milliseconds timeout = kRunTimeout) {
    const auto start = GetTickCount64();
    while (GetTickCount64() - start < timeout) {
        for (const WindowInfo& window : run.TopLevelWindows()) {
            if (window.Visible && match(window)) return window;
        }
        Sleep(20);
    }
    return std::nullopt;
}

std::optional<WindowInfo> WaitForMainWindow(ProcessRun& run) {
    const std::wstring caption = FromCp936("安装");
    return WaitForWindow(run, [&](const WindowInfo& w) { return w.Caption == caption; });
}

// Where the client area starts inside a capture of the whole window.
POINT ClientOffset(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return POINT{origin.x - outer.left, origin.y - outer.top};
}

// The pixels of a client rectangle, cut from a whole-window capture.
Picture Cut(const Picture& whole, POINT offset, const RECT& area) {
    Picture part;
    part.Width = area.right - area.left;
    part.Height = area.bottom - area.top;
    for (int y = 0; y < part.Height; ++y) {
        for (int x = 0; x < part.Width; ++x) {
            part.Pixels.push_back(whole.At(offset.x + area.left + x, offset.y + area.top + y));
        }
    }
    return part;
}

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

struct TitleCase {
    const char* Name;
    std::string Title;  // the title field's bytes (260 means no NUL)
};
void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.Name; }

class ProgressWindow : public SetupCase, public testing::WithParamInterface<TitleCase> {};

// The message is compared, pixel for pixel, with our own progress window
// drawn in this process with the expected text: the two must be the same.
TEST_P(ProgressWindow, ShowsTheTitleThenTheSentenceAndTheGauge) {
    WritePackage(*folder, L"src", SlowPackage(GetParam().Title));
    ProcessRun run(SetupRun(L""));
    const auto main = WaitForMainWindow(run);
    ASSERT_TRUE(main) << run.DescribeEvents();

    // (The missing Close command is checked in-process by the window
    // tests: another process's system menu cannot be read under Wine.)
    const Picture shown = CaptureSettled(main->Handle);
    SavePicture(shown);
    const POINT offset = ClientOffset(main->Handle);

    // Inside the gauge's frame, early in the run: white at the right edge
    // (far from done) with the percentage drawn in navy on the white part.
    const Picture gauge = Cut(shown, offset, kGauge);
    for (int y = 2; y < gauge.Height - 2; ++y) EXPECT_EQ(gauge.At(gauge.Width - 3, y), kWhite) << "row " << y;
    // The face the gauge asks for is drawn smoothed in some locales: its
    // ink is navy blended into white, grey with a blue excess, and counts.
    const auto navyInk = [](std::uint32_t pixel) {
        const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        return red == green && blue - red >= 32;
    };
    int navyOnWhite = 0;
    for (int x = gauge.Width / 2 - 20; x < gauge.Width / 2 + 20; ++x) {
        for (int y = 2; y < gauge.Height - 2; ++y) navyOnWhite += navyInk(gauge.At(x, y));
    }
    EXPECT_GT(navyOnWhite, 10) << "the percentage text";

    window::Application application("e2e_windows_tests");
    ui::TMainForm reference(application);
    reference.MessageLabel().SetCaption(GetParam().Title + kStarting);
    reference.PlaceAndShow(false);
    reference.Repaint();
    const Picture expected = CaptureSettled(reference.Handle());
    const Picture expectedLabel = Cut(expected, ClientOffset(reference.Handle()), kLabel);
    const Picture shownLabel = Cut(shown, offset, kLabel);
    EXPECT_TRUE(shownLabel.Pixels == expectedLabel.Pixels) << "the message differs from the expected text";
    reference.Hide();

    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(result.Code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Titles, ProgressWindow,
                         testing::Values(TitleCase{"Chinese", "示例应用 1.0 "}, TitleCase{"Empty", ""},
                                         TitleCase{"FullFieldWithoutNul", std::string(260, 'W')}),
                         [](const auto& param) { return std::string(param.param.Name); });

enum class SplashFile { None, Valid, Invalid };
struct PlacementCase {
    const char* Name;
    SplashFile Splash;
};
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.Name; }

class Placement : public SetupCase, public testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, SplashIsCentredAndDecidesTheProgressWindowsCorner) {
    constexpr int kPictureWidth = 427, kPictureHeight = 273;
    WritePackage(*folder, L"src", SlowPackage("placement"));
    if (GetParam().Splash == SplashFile::Valid) {
        folder->WriteFile(L"src\\Setup.bmp", BitmapFile(kPictureWidth, kPictureHeight, 0x40, 0x80, 0x20));
    } else if (GetParam().Splash == SplashFile::Invalid) {
        folder->WriteFile(L"src\\Setup.bmp", "this is no bitmap");
    }
    ProcessRun run(SetupRun(L""));
    const auto main = WaitForMainWindow(run);
    ASSERT_TRUE(main) << run.DescribeEvents();
    const int width = main->Rect.right - main->Rect.left;
    const int height = main->Rect.bottom - main->Rect.top;

    const auto splash = WaitForWindow(
        run, [&](const WindowInfo& w) { return w.Handle != main->Handle && w.Caption.empty(); }, 300);
    if (GetParam().Splash == SplashFile::Valid) {
        ASSERT_TRUE(splash) << run.DescribeEvents();
        EXPECT_EQ(splash->Rect.left, (ScreenWidth() - kPictureWidth) / 2);
        EXPECT_EQ(splash->Rect.top, (ScreenHeight() - kPictureHeight) / 2);
        EXPECT_EQ(splash->Rect.right - splash->Rect.left, kPictureWidth) << "no frame around the picture";
        EXPECT_EQ(splash->Rect.bottom - splash->Rect.top, kPictureHeight);
        SavePicture(CaptureSettled(splash->Handle), L"_splash");
    } else {
        EXPECT_FALSE(splash) << "no splash without a readable picture";
    }

    if (GetParam().Splash == SplashFile::None) {
        EXPECT_EQ(main->Rect.left, (ScreenWidth() - width) / 2);
        EXPECT_EQ(main->Rect.top, (ScreenHeight() - height) / 2);
    } else {
        // A splash file found, readable or not, sends the window to the corner.
        EXPECT_EQ(main->Rect.left, ScreenWidth() - width - 20);
        EXPECT_EQ(main->Rect.top, ScreenHeight() - height - 20);
    }
    SavePicture(CaptureSettled(main->Handle), L"_main");

    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(result.Code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Splash, Placement,
                         testing::Values(PlacementCase{"NoSplashFile", SplashFile::None},
                                         PlacementCase{"ValidSplash", SplashFile::Valid},
                                         PlacementCase{"InvalidSplash", SplashFile::Invalid}),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx::e2e
