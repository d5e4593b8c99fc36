#include "window/image.hpp"

#include "window/errors.hpp"
#include "window/form.hpp"

namespace vx::window {

Image::Image(Form& parent) : GraphicControl(parent) {}

void Image::LoadIconResource(HINSTANCE instance, int resourceId, int size) {
    OwnedIcon icon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    icon_ = std::move(icon);
    bitmap_.reset();
    Invalidate();
}

void Image::LoadBitmapFile(const std::string& path) {
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->LoadFromFile(path);
    SetBitmap(std::move(bitmap));
}

void Image::SetBitmap(std::unique_ptr<Bitmap> bitmap) {
    bitmap_ = std::move(bitmap);
    icon_.reset();
    Invalidate();
}

void Image::Paint(Canvas& canvas) {
    if (icon_) {
        // Width and height 0 without DI_DEFAULTSIZE: the icon's own size.
        DrawIconEx(canvas.Handle(), 0, 0, icon_.get(), 0, 0, 0, nullptr, DI_NORMAL);
    } else if (bitmap_ && bitmap_->Width() > 0 && bitmap_->Height() > 0) {
        const Rect picture{0, 0, bitmap_->Width(), bitmap_->Height()};
        const Rect shown{0, 0, Parent().Scale(bitmap_->Width()), Parent().Scale(bitmap_->Height())};
        if (shown != picture) {
            // Each pixel the average of those it covers, not a dropped or
            // repeated one. (The form saved the context's state around us.)
            SetStretchBltMode(canvas.Handle(), HALFTONE);
            SetBrushOrgEx(canvas.Handle(), 0, 0, nullptr);  // as HALFTONE requires
        }
        canvas.CopyRect(shown, bitmap_->Canvas(), picture);
    }
}

}  // namespace vx::window
