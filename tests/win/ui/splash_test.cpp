// The splash step: which file, whether it is found, and the window it makes.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>

#include "setup/seams_win32.hpp"
#include "test_support.hpp"
#include "ui/main_form.hpp"
#include "ui/splash.hpp"

namespace {

using vx::testing::ScratchDirectory;

enum class Content { None, Picture, Garbage, Directory };

struct SplashCase {
    const char* What;
    const char* FileName;
    Content Picture;
    int Width, Height;     // of the picture
    bool Found;            // the splash counts as found
    bool Shown;            // a visible splash window
    vx::window::Rect Place;  // where it is shown
};

TEST(SplashStep, FindsMeasuresPlacesAndShows) {
    auto& application = vx::testing::TestApplication();
    // The test display has at least 16 bits per pixel.
    ASSERT_GE(vx::ui::DisplayBitsPerPixel(application.Handle()), 16);
    const SplashCase cases[] = {
        {"no file", nullptr, Content::None, 0, 0, false, false, {}},
        {"picture", "Setup.bmp", Content::Picture, 427, 273, true, true, {298, 247, 725, 520}},
        {"lower-case name", "setup.BMP", Content::Picture, 200, 100, true, true, {412, 334, 612, 434}},
        {"larger than the screen", "Setup.bmp", Content::Picture, 1100, 800, true, true, {0, 0, 1100, 800}},
        {"not a bitmap", "Setup.bmp", Content::Garbage, 0, 0, true, false, {}},
        {"a directory of that name", "Setup.bmp", Content::Directory, 0, 0, false, false, {}},
        {"only the low-colour file", "Setup16.bmp", Content::Picture, 427, 273, false, false, {}},
    };
    for (const SplashCase& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchDirectory directory;
        const vx::testing::PixelGrid picture = vx::testing::PatternPicture(c.Width, c.Height);
        if (c.Picture == Content::Picture) {
            vx::testing::WriteBitmapFile(directory.Path() + c.FileName, picture);
        } else if (c.Picture == Content::Garbage) {
            std::ofstream(directory.Path() + c.FileName, std::ios::binary) << "BM this is no bitmap at all";
        } else if (c.Picture == Content::Directory) {
            CreateDirectoryA((directory.Path() + c.FileName).c_str(), nullptr);
        }
        vx::ui::TMainForm owner(application);
        vx::Win32FileSystem files;
        std::unique_ptr<vx::ui::TPicForm> splash;
        EXPECT_EQ(vx::ui::ShowSplash(application, owner, files, directory.Path(), nullptr, splash), c.Found);
        const bool shown = splash && IsWindowVisible(splash->Handle());
        EXPECT_EQ(shown, c.Shown);
        if (!shown || !c.Shown) continue;

        RECT rect{};
        GetWindowRect(splash->Handle(), &rect);
        EXPECT_EQ((vx::window::Rect{rect.left, rect.top, rect.right, rect.bottom}), c.Place);
        EXPECT_EQ(splash->ClientWidth(), c.Width) << "no frame";
        EXPECT_EQ(splash->ClientHeight(), c.Height) << "no frame";
        EXPECT_FALSE(GetWindowLongPtrW(splash->Handle(), GWL_STYLE) & WS_CAPTION);
        EXPECT_EQ(GetWindow(splash->Handle(), GW_OWNER), owner.Handle());
        EXPECT_EQ(splash->PicImage().BoundsRect(), (vx::window::Rect{0, 0, c.Width, c.Height}));

        // Painted at once: the picture's pixels are on the window now (as
        // far as the screen shows them).
        const int right = std::min(c.Width, GetSystemMetrics(SM_CXSCREEN)) - 1;
        const int bottom = std::min(c.Height, GetSystemMetrics(SM_CYSCREEN)) - 1;
        HDC dc = GetDC(splash->Handle());
        EXPECT_EQ(GetPixel(dc, 5, 5), picture.At(5, 5));
        EXPECT_EQ(GetPixel(dc, right, bottom), picture.At(right, bottom));
        EXPECT_EQ(GetPixel(dc, 5, bottom), picture.At(5, bottom));
        ReleaseDC(splash->Handle(), dc);
    }
}

}  // namespace
