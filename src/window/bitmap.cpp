#include "window/bitmap.hpp"

#include "window/errors.hpp"

namespace vx::window {

Bitmap::Bitmap() : dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) throw WindowError("CreateCompatibleDC failed", GetLastError());
    canvas_ = std::make_unique<window::Canvas>(dc_.get());
}

void Bitmap::Replace(OwnedBitmap bitmap, int width, int height) {
    if (bitmap) {
        bitmapSelection_.Select(bitmap.get());
    } else {
        bitmapSelection_.reset();
    }
    bitmap_ = std::move(bitmap);
    width_ = width;
    height_ = height;
}

void Bitmap::SetWidth(int width) { Resize(width, height_); }

void Bitmap::SetHeight(int height) { Resize(width_, height); }

void Bitmap::Resize(int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width == width_ && height == height_) return;
    if (width == 0 || height == 0) {
        Replace(OwnedBitmap(), width, height);
        return;
    }
    // Compatible with the screen, not with the memory context (which
    // would give a monochrome bitmap).
    WindowDC screen(nullptr);
    OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    if (!bitmap) throw WindowError("CreateCompatibleBitmap failed", GetLastError());
    Replace(std::move(bitmap), width, height);
}

void Bitmap::LoadFromFile(const std::string& path) {
    OwnedBitmap bitmap(static_cast<HBITMAP>(
        LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    if (!bitmap) throw WindowError("not a readable bitmap: " + path, GetLastError());
    BITMAP info{};
    if (GetObjectW(bitmap.get(), sizeof info, &info) == 0)
        throw WindowError("GetObject of a bitmap failed", GetLastError());
    Replace(std::move(bitmap), info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight);
}

}  // namespace vx::window
