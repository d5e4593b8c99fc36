// Shows the bootstrapper's windows the way Setup.exe drives them, with a
// package title and a splash picture made up here, and saves screenshots
// of the whole screen as Windows bitmaps.
//
// Usage: show_windows OUTPUT_DIR [HOLD_SECONDS]
// Writes OUTPUT_DIR\splash.bmp (valid splash: splash centred, progress
// window bottom right), OUTPUT_DIR\bad_splash.bmp (Setup.bmp that is no
// bitmap: no splash, progress window still bottom right) and
// OUTPUT_DIR\no_splash.bmp (no file: progress window centred).

#include <windows.h>

#include <fstream>
#include <string>

#include "bootstrap/paced_extraction.hpp"
#include "bootstrap/seams.hpp"
#include "file/text_conversion.hpp"
#include "setup/seams_win32.hpp"
#include "test_support.hpp"
#include "ui/bootstrap_windows.hpp"
#include "window/bitmap.hpp"

namespace {

class TickClock : public vx::Clock {
public:
    std::uint32_t TickCount() override { return GetTickCount(); }
    void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

// A splash picture with a gradient and a Chinese headline.
vx::testing::PixelGrid SplashPicture() {
    const int width = 427, height = 273;
    vx::window::Bitmap bitmap;
    bitmap.SetHeight(height);
    bitmap.SetWidth(width);
    HDC dc = bitmap.Canvas().Handle();
    for (int y = 0; y < height; ++y) {
        HBRUSH brush = CreateSolidBrush(RGB(20, 40 + y * 120 / height, 120 + y * 100 / height));
        RECT row{0, y, width, y + 1};
        FillRect(dc, &row, brush);
        DeleteObject(brush);
    }
    HFONT font = CreateFontW(-36, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"\u9ED1\u4F53");
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT area{0, 90, width, 150};
    DrawTextW(dc, L"\u793A\u4F8B\u8F6F\u4EF6 2.0", -1, &area, DT_CENTER | DT_SINGLELINE);
    SelectObject(dc, previous);
    DeleteObject(font);
    return vx::testing::CapturePixels(dc, {0, 0, width, height});
}

void Screenshot(const std::string& path) {
    HDC screen = GetDC(nullptr);
    const vx::testing::PixelGrid grid = vx::testing::CapturePixels(
        screen, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    ReleaseDC(nullptr, screen);
    vx::testing::WriteBitmapFile(path, grid);
}

// Lets the windows settle as they would during the extraction's message
// dispatching, then takes the screenshot.
void SettleAndShoot(vx::window::Application& application, const std::string& path) {
    for (int i = 0; i < 10; ++i) {
        application.ProcessMessages();
        Sleep(50);
    }
    Screenshot(path);
}

void Run(vx::window::Application& application, const std::string& outputDir, const char* splashContent,
         const std::string& shot, int holdSeconds) {
    TickClock clock;
    vx::testing::ScratchDirectory source;
    if (splashContent == nullptr) {
        vx::testing::WriteBitmapFile(source.Path() + "Setup.bmp", SplashPicture());
    } else if (*splashContent != '\0') {
        std::ofstream(source.Path() + "Setup.bmp", std::ios::binary) << splashContent;
    }
    vx::Win32FileSystem files;
    vx::ui::Win32BootstrapWindows windows(application, files);
    const bool found = windows.ShowSplash(vx::testing::SplashPicturesIn(source.Path()));
    windows.PlaceAndShowMain(found);
    // A title with an ampersand pair (shows one) before the fixed sentence.
    windows.ShowStartingMessage(
        vx::NarrowFrom(L"\u793A\u4F8B\u8F6F\u4EF6 && \u5DE5\u5177 2.0", vx::TextEncoding::Package).value());
    vx::PacedGaugeHost host(windows, clock);
    host.SetProgressMaximum(1000);
    host.AfterRead(530);  // 53 %, which the gauge shows as 52 %
    SettleAndShoot(application, outputDir + "\\" + shot);
    const DWORD end = GetTickCount() + static_cast<DWORD>(holdSeconds) * 1000;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        host.DispatchMessages();
        Sleep(20);
    }
    windows.DestroyWindows();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string outputDir = __argc > 1 ? __argv[1] : ".";
    const int hold = __argc > 2 ? std::atoi(__argv[2]) : 0;
    vx::window::Application application("show_windows");
    Run(application, outputDir, nullptr, "splash.bmp", hold);
    Run(application, outputDir, "BM not a bitmap", "bad_splash.bmp", 0);
    Run(application, outputDir, "", "no_splash.bmp", 0);
    return 0;
}
