#include "ui/splash.hpp"

#include <windows.h>

#include "window/bitmap.hpp"
#include "window/dpi.hpp"

namespace vx::ui {
int DisplayBitsPerPixel(HWND window) {
    return window::DeviceCapability(window, BITSPIXEL);  // 0, unknown: the low-colour picture
}

bool ShowSplash(window::Application& application, TMainForm& owner, FileSystem& files,
                const std::string& sourceDir, const CheckedSplash* checked, std::unique_ptr<TPicForm>& splash) {
    const SplashFileNames names = SplashFileNamesFor(DisplayBitsPerPixel(application.Handle()));
    const std::optional<std::vector<std::uint8_t>>* picture =
        checked ? &(*checked)[names.Existence == kLowColourSplashName ? 1 : 0] : nullptr;
    if (picture ? !*picture : !files.IsPlainFile(sourceDir + names.Existence)) return false;
    // From here on the splash counts as found, whatever happens below.
    auto measuring = std::make_unique<window::Bitmap>();
    try {
        // A checked picture is parsed once, from the bytes the seal vouched
        // for; otherwise it is read twice, measured and then shown.
        if (picture)
            measuring->LoadFromBytes(**picture);
        else
            measuring->LoadFromFile(sourceDir + names.Measuring);
        splash = std::make_unique<TPicForm>(application, owner.Handle());
        // The picture keeps its physical size: on a display of another
        // scale the window, and the picture in it, are scaled with it.
        splash->SetDesignClientSize(measuring->Width(), measuring->Height());
        if (picture)
            splash->PicImage().SetBitmap(std::move(measuring));
        else
            splash->PicImage().LoadBitmapFile(sourceDir + names.Picture);
        splash->Show();
        splash->Update();
    } catch (...) {
        // A splash that cannot be shown is no reason to stop the install.
    }
    return true;
}

}  // namespace vx::ui
