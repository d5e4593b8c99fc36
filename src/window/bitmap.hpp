#pragma once
// An off-screen picture with a canvas of its own: a device-compatible
// bitmap selected into a memory device context.

#include <windows.h>

#include <memory>
#include <string>

#include "window/canvas.hpp"
#include "window/handles.hpp"

namespace vx::window {

class Bitmap {
public:
    // An empty bitmap (0 by 0). Raises WindowError when the memory device
    // context cannot be made.
    Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() = default;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    // Each resizes the picture; its pixels are not kept.
    void SetWidth(int width);
    void SetHeight(int height);
    // Replaces the picture by a Windows bitmap file (path in the system's
    // narrow encoding); raises WindowError when it cannot be read as one.
    void LoadFromFile(const std::string& path);

    window::Canvas& Canvas() noexcept { return *canvas_; }
    HBITMAP Handle() const noexcept { return bitmap_.get(); }

private:
    void Resize(int width, int height);
    void Replace(OwnedBitmap bitmap, int width, int height);

    OwnedMemoryDC dc_;
    OwnedBitmap bitmap_;
    // Ends before the bitmap is deleted, and the canvas (with its own
    // selections) before it.
    Selection bitmapSelection_{dc_.get()};
    std::unique_ptr<window::Canvas> canvas_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vx::window
