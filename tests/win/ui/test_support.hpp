#pragma once
// Helpers of the window tests: the one application object, pixel reading,
// bitmap files, scratch directories and a plain form to host controls.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bootstrap/seams.hpp"
#include "ui/pic_form.hpp"
#include "window/application.hpp"
#include "window/geometry.hpp"

namespace vx::testing {

window::Application& TestApplication();

// Pixels as 0x00BBGGRR values, row by row from the top.
struct PixelGrid {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * Width + x)]; }
};

// Copies a rectangle of a device context into memory.
PixelGrid CapturePixels(HDC source, const window::Rect& area);
// Writes pixels as a 24-bit Windows bitmap file (also a screenshot).
void WriteBitmapFile(const std::string& path, const PixelGrid& grid);
// The interior the progress window's gauge should show in one colour
// scheme, drawn by plain GDI: fill, then the text (none for nullptr) in the
// gauge's font (MS Sans Serif, 11 pixels at 96 DPI, bold) centred on an
// opaque background of the fill colour.
PixelGrid InteriorReference(const char* text, int w, int h, std::uint32_t fill, std::uint32_t ink,
                            int fontHeight = -11);
// The sunken frame DrawEdge draws around a rectangle of that size.
PixelGrid SunkenEdgeReference(int width, int height);
// A picture of the given size with a pattern that shows its corners.
PixelGrid PatternPicture(int width, int height);

// A fresh empty directory under the temporary path, removed with its
// files when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();
    // Ends with a backslash.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A shown, borderless form (the splash form) of the given client size at
// the screen's top left corner, to place controls on.
std::unique_ptr<ui::TPicForm> MakeHostForm(int width, int height);

// The number of our form windows that exist on this thread.
int LiveFormWindows();

// The splash pictures in dir as Setup.exe reads them for its splash (an
// unsealed program), every file let go again.
vx::SplashPictures SplashPicturesIn(const std::string& dir);

}  // namespace vx::testing
