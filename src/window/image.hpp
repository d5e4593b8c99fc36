#pragma once
// The image control: an icon or a bitmap picture drawn at its natural size
// from the control's top left corner, neither stretched nor centred. On a
// display of another scale than 96 DPI the bitmap keeps its physical size:
// it is drawn scaled by DPI/96 with the system's halftone filter.

#include <windows.h>

#include <memory>
#include <string>

#include "window/bitmap.hpp"
#include "window/graphic_control.hpp"
#include "window/handles.hpp"

namespace vx::window {

class Image : public GraphicControl {
public:
    explicit Image(Form& parent);

    // The picture becomes the image of an icon resource that best suits
    // size by size pixels, as the system picks it; no picture when the
    // program has no such resource.
    void LoadIconResource(HINSTANCE instance, int resourceId, int size);
    // The picture becomes the Windows bitmap file at path; raises
    // WindowError when it cannot be read, keeping the previous picture.
    void LoadBitmapFile(const std::string& path);
    // The picture becomes bitmap.
    void SetBitmap(std::unique_ptr<Bitmap> bitmap);

    HICON Icon() const noexcept { return icon_.get(); }

    void Paint(Canvas& canvas) override;

private:
    OwnedIcon icon_;
    std::unique_ptr<Bitmap> bitmap_;
};

}  // namespace vx::window
