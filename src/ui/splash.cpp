#include "ui/splash.hpp"

#include <windows.h>

#include "window/bitmap.hpp"
#include "window/dpi.hpp"

namespace vx::ui {
int DisplayBitsPerPixel(HWND window) {
    return window::DeviceCapability(window, BITSPIXEL);  // 0, unknown: the low-colour picture
}

bool ShowSplash(window::Application& application, TMainForm& owner, const SplashPictures& pictures,
                std::unique_ptr<TPicForm>& splash) {
    const SplashFileNames names = SplashFileNamesFor(DisplayBitsPerPixel(application.Handle()));
    const std::optional<std::vector<std::uint8_t>>& picture = pictures[names.Picture == kLowColourSplashName ? 1 : 0];
    if (!picture) return false;
    // From here on the splash counts as found, whatever happens below.
    auto bitmap = std::make_unique<window::Bitmap>();
    try {
        // Parsed once, from the bytes held: measured, then shown.
        bitmap->LoadFromBytes(*picture);
        splash = std::make_unique<TPicForm>(application, owner.Handle());
        // The picture keeps its physical size: on a display of another
        // scale the window, and the picture in it, are scaled with it.
        splash->SetDesignClientSize(bitmap->Width(), bitmap->Height());
        splash->PicImage().SetBitmap(std::move(bitmap));
        splash->Show();
        splash->Update();
    } catch (...) {
        // A splash that cannot be shown is no reason to stop the install.
    }
    return true;
}

}  // namespace vx::ui
