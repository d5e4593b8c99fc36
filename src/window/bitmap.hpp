#pragma once
// An off-screen picture with a canvas of its own: a device-compatible
// bitmap selected into a memory device context.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // The same from the file's bytes, read by the caller: raises
    // WindowError unless they hold a whole picture (a header of 12 or 40 to
    // 124 bytes; uncompressed or bit fields with every row's pixels there,
    // or run-length, which is read no further than the bytes go).
    void LoadFromBytes(const std::vector<std::uint8_t>& file);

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
