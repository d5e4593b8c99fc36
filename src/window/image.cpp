#include "window/image.hpp"

#include "window/errors.hpp"

namespace vx::window {

Image::Image(Form& parent) : GraphicControl(parent) {}

void Image::setIcon(HICON icon) {
    OwnedIcon copy;
    if (icon != nullptr) {
        copy.reset(CopyIcon(icon));
        if (!copy) throw WindowError("CopyIcon failed", GetLastError());
    }
    icon_ = std::move(copy);
    bitmap_.reset();
    Invalidate();
}

void Image::loadBitmapFile(const std::string& path) {
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->loadFromFile(path);
    bitmap_ = std::move(bitmap);
    icon_.reset();
    Invalidate();
}

void Image::Paint(Canvas& canvas) {
    if (icon_) {
        // Width and height 0 without DI_DEFAULTSIZE: the icon's own size.
        DrawIconEx(canvas.handle(), 0, 0, icon_.get(), 0, 0, 0, nullptr, DI_NORMAL);
    } else if (bitmap_ && bitmap_->width() > 0 && bitmap_->height() > 0) {
        const Rect picture{0, 0, bitmap_->width(), bitmap_->height()};
        canvas.copyRect(picture, bitmap_->canvas(), picture);
    }
}

}  // namespace vx::window
