#include "ui/splash.hpp"

#include <windows.h>

#include "window/bitmap.hpp"

namespace vx::ui {
namespace {

bool plainFileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

SplashFileNames splashFileNamesFor(int bitsPerPixel) {
    if (bitsPerPixel < 16) return {"Setup16.bmp", "setup16.bmp", "Setup16.bmp"};
    return {"Setup.bmp", "setup.bmp", "Setup.bmp"};
}

int displayBitsPerPixel(HWND window) {
    HDC dc = GetDC(window);
    if (dc == nullptr) return 0;  // unknown depth: the low-colour picture
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(window, dc);
    return bits;
}

bool showSplash(window::Application& application, TMainForm& owner, const std::string& sourceDir,
                std::unique_ptr<TPicForm>& splash) {
    const SplashFileNames names = splashFileNamesFor(displayBitsPerPixel(application.handle()));
    if (!plainFileExists(sourceDir + names.existence)) return false;
    // From here on the splash counts as found, whatever happens below.
    window::Bitmap measuring;
    try {
        measuring.loadFromFile(sourceDir + names.measuring);
        splash = std::make_unique<TPicForm>(application, owner.handle());
        splash->setWidth(measuring.width());
        splash->setHeight(measuring.height());
        splash->PicImage().loadBitmapFile(sourceDir + names.picture);
        splash->Show();
        splash->Update();
    } catch (...) {
        // A splash that cannot be shown is no reason to stop the install.
    }
    return true;
}

}  // namespace vx::ui
