#pragma once
// Pictures of windows: what the user sees of a window, taken from the
// screen (or painted by the window itself), and saved as a .bmp file that
// the host side can convert.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vx::e2e {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Writes a 32-bit top-down .bmp file.
    void saveBmp(const std::filesystem::path& file) const;
};

enum class CaptureMethod {
    Screen,       // BitBlt of the window's rectangle from the screen
    PrintWindow,  // the window paints itself into a memory bitmap
};

Picture captureWindow(HWND window, CaptureMethod method = CaptureMethod::Screen);

// Where the cases leave pictures: the build tree's e2e artifact folder.
std::filesystem::path artifactPath(std::wstring_view fileName);

}  // namespace vx::e2e
