#pragma once
// Pictures of windows: what the user sees of a window, taken from the
// screen, and saved as a .bmp file that the host side can convert.
// (Asking another process's window to paint itself with PrintWindow gives
// a black picture under Wine, so the screen is the only source.)

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vx::e2e {

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0x00RRGGBB, rows top to bottom

    bool operator==(const Picture&) const = default;
    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    // Writes a 32-bit top-down .bmp file.
    void SaveBmp(const std::filesystem::path& file) const;
};

// The window's rectangle as it is on the screen now.
Picture CaptureWindow(HWND window);
// Raises the window above the others, then captures it until two
// pictures in a row agree: a window that has just become visible may not
// have painted yet. Gives the last picture when timeoutMs passes first.
Picture CaptureSettled(HWND window, DWORD timeoutMs = 5000);

// Where the cases leave pictures: the build tree's e2e artifact folder.
std::filesystem::path ArtifactPath(std::wstring_view fileName);

}  // namespace vx::e2e
