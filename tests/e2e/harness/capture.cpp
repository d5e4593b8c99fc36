/*
 * Takes a window's screen rectangle by blitting from the screen DC into a 32-bit top-down DIB
 * section, then copies the pixels out with the top byte cleared. CaptureSettled repeats captures
 * until two agree, SaveBmp writes a picture as a .bmp file, and ArtifactPath names where the
 * pictures go.
 */
#include "harness/capture.hpp"

#include <fstream>
#include <utility>
#include <stdexcept>

#include "harness/case_folder.hpp"
#include "harness/texts.hpp"
#include "window/handles.hpp"

namespace vx::e2e {

Picture CaptureWindow(HWND window) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) throw std::runtime_error(LastErrorText("GetWindowRect"));
    Picture picture;
    picture.Width = rect.right - rect.left;
    picture.Height = rect.bottom - rect.top;
    // A hidden or minimised window with a zero-sized rectangle is refused before any bitmap is
    // made.
    if (picture.Width <= 0 || picture.Height <= 0) throw std::runtime_error("window has no area to capture");

    // A null window gives the whole screen's DC, so GetWindowRect's screen coordinates address it
    // directly.
    window::WindowDC screen(nullptr);
    window::OwnedMemoryDC memory(CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width;
    info.bmiHeader.biHeight = -picture.Height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    window::OwnedBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap || bits == nullptr) throw std::runtime_error(LastErrorText("capture bitmap"));
    {
        // Declared after the bitmap's owner, so it deselects the bitmap at the closing brace
        // before the bitmap is deleted.
        window::Selection selected(memory.get());
        selected.Select(bitmap.get());
        if (!BitBlt(memory.get(), 0, 0, picture.Width, picture.Height, screen.get(), rect.left, rect.top, SRCCOPY)) throw std::runtime_error(LastErrorText("capturing the window"));
        // Makes pending GDI drawing land in bits before they are read.
        GdiFlush();
    }
    const auto* source = static_cast<const std::uint32_t*>(bits);
    picture.Pixels.assign(source, source + static_cast<std::size_t>(picture.Width) * picture.Height);
    // Whatever the blit left in the top byte is dropped, so equal colours compare equal.
    for (auto& pixel : picture.Pixels) pixel &= 0x00FFFFFF;
    return picture;
}

Picture CaptureSettled(HWND window, DWORD timeoutMs) {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Waits until the window's thread has handled what was sent before.
    DWORD_PTR ignored = 0;
    // Returns after the timeout or at once for a hung window; the result is not used.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &ignored);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    Picture last = CaptureWindow(window);
    for (;;) {
        Sleep(100);
        Picture next = CaptureWindow(window);
        // The deadline is checked only after a capture, so at least two pictures are taken; with
        // 5000 ms that is about 50 rounds.
        if (next == last || GetTickCount64() >= deadline) return next;
        last = std::move(next);
    }
}

void Picture::SaveBmp(const std::filesystem::path& file) const {
    const auto imageBytes = static_cast<DWORD>(Pixels.size() * sizeof(std::uint32_t));
    BITMAPFILEHEADER header{};
    BITMAPINFOHEADER info{};
    header.bfType = 0x4D42;  // "BM"
    // 14 plus 40 bytes of headers, so a 100 by 50 picture gets bfOffBits 54 and bfSize 20054.
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + imageBytes;
    info.biSize = sizeof info;
    info.biWidth = Width;
    info.biHeight = -Height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageBytes;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(Pixels.data()), imageBytes);
    // Closing flushes, so a failed write shows in the stream state checked next.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + ToUtf8(file.wstring()));
}

std::filesystem::path ArtifactPath(std::wstring_view fileName) {
    return ToWindowsPath(VX_E2E_ARTIFACT_DIR) / fileName;
}

}  // namespace vx::e2e
