#include "window/bitmap.hpp"

#include <algorithm>
#include <array>

#include "window/errors.hpp"

namespace vx::window {
namespace {

std::uint32_t LittleEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    while (count-- > 0) value = value << 8 | bytes[at + static_cast<std::size_t>(count)];
    return value;
}

}  // namespace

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

void Bitmap::LoadFromBytes(const std::vector<std::uint8_t>& file) {
    // The file's own header (14 bytes), the picture's header and colours,
    // then at pixelsAt the pixels.
    const auto refuse = [] { throw WindowError("not a whole bitmap", 0); };
    if (file.size() < 26 || file[0] != 'B' || file[1] != 'M') refuse();
    const std::uint32_t pixelsAt = LittleEndianAt(file, 10, 4);
    const std::uint32_t headerSize = LittleEndianAt(file, 14, 4);
    const bool core = headerSize == 12;
    if ((!core && (headerSize < 40 || headerSize > 124)) || pixelsAt < 14 + headerSize || pixelsAt > file.size())
        refuse();
    // The header, then up to three bit masks and 256 colours, as many as
    // the system may read whatever the file holds: zeros past its end.
    alignas(BITMAPINFOHEADER) std::array<std::uint8_t, 124 + 3 * 4 + 256 * 4> info{};
    std::copy_n(file.begin() + 14, std::min<std::size_t>(pixelsAt - 14, info.size()), info.begin());
    // A core header's sizes are unsigned 16-bit, the others' signed 32-bit.
    const auto width = static_cast<std::int32_t>(core ? LittleEndianAt(file, 18, 2) : LittleEndianAt(file, 18, 4));
    const auto height = static_cast<std::int32_t>(core ? LittleEndianAt(file, 20, 2) : LittleEndianAt(file, 22, 4));
    const std::uint32_t bits = LittleEndianAt(file, core ? 24 : 28, 2);
    const std::uint32_t compression = core ? BI_RGB : LittleEndianAt(file, 30, 4);
    const auto rows = static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    const std::uint64_t available = file.size() - pixelsAt;
    if (width <= 0 || rows == 0 || bits == 0 || bits > 32) refuse();
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        // The decoder stops at the size the header gives.
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
        header->biSizeImage = static_cast<DWORD>(available);
    } else {
        // Every row's pixels there; a row is no longer than the file, so
        // the product cannot overflow.
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        if ((compression != BI_RGB && compression != BI_BITFIELDS) || stride > available || stride * rows > available)
            refuse();
    }
    WindowDC screen(nullptr);
    OwnedBitmap bitmap(CreateDIBitmap(screen.get(), reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT,
                                      file.data() + pixelsAt, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                      DIB_RGB_COLORS));
    if (!bitmap) throw WindowError("CreateDIBitmap failed", GetLastError());
    Replace(std::move(bitmap), width, static_cast<int>(rows));
}

}  // namespace vx::window
