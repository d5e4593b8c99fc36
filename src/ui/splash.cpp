#include "ui/splash.hpp"

#include <windows.h>

#include "window/bitmap.hpp"
#include "window/errors.hpp"
#include "window/handles.hpp"

namespace vx::ui {
SplashFileNames splashFileNamesFor(int bitsPerPixel) {
    if (bitsPerPixel < 16) return {"Setup16.bmp", "setup16.bmp", "Setup16.bmp"};
    return {"Setup.bmp", "setup.bmp", "Setup.bmp"};
}

int displayBitsPerPixel(HWND window) {
    try {
        const window::WindowDC dc(window);
        return GetDeviceCaps(dc.get(), BITSPIXEL);
    } catch (const window::WindowError&) {
        return 0;  // unknown depth: the low-colour picture
    }
}

bool showSplash(window::Application& application, TMainForm& owner, FileSystem& files,
                const std::string& sourceDir, std::unique_ptr<TPicForm>& splash) {
    const SplashFileNames names = splashFileNamesFor(displayBitsPerPixel(application.handle()));
    if (!files.isPlainFile(sourceDir + names.existence)) return false;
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
