/*
 * Gives the window tests one application object, pixel reading and writing through GDI, reference
 * pictures, scratch directories, a host form and splash input. Pixel work meets in PixelGrid,
 * top-down 0x00BBGGRR values: CapturePixels copies any device context into one through a 32-bit
 * DIB section, WriteBitmapFile writes one as a bottom-up 24-bit file, and the reference pictures
 * are drawn into a window::Bitmap and captured the same way, so they compare directly with pixels
 * read from a window.
 */
#include "test_support.hpp"

#include <fstream>
#include <stdexcept>

#include "file/text_conversion.hpp"
#include "setup/package_extractor.hpp"
#include "window/bitmap.hpp"
#include "file/handle_owners_win32.hpp"

namespace vx::testing {

// Built on first call and shared by every test in the process.
window::Application& TestApplication() {
    static window::Application application("ui_win_tests");
    return application;
}

// Pixel i of the top-down 32-bit section sits at byte 4 * i as blue, green, red, unused; rows need
// no padding at 4 bytes a pixel. The handle owners free the section and the DC on every exit, the
// throw included.
PixelGrid CapturePixels(HDC source, const window::Rect& area) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = area.Width();
    info.bmiHeader.biHeight = -area.Height();  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    window::OwnedBitmap section(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    window::OwnedMemoryDC dc(CreateCompatibleDC(nullptr));
    if (!section || !dc) throw std::runtime_error("capturePixels: no DIB section");
    HGDIOBJ previous = SelectObject(dc.get(), section.get());
    BitBlt(dc.get(), 0, 0, area.Width(), area.Height(), source, area.Left, area.Top, SRCCOPY);
    // Makes sure batched GDI drawing has reached the bits before they are read.
    GdiFlush();
    PixelGrid grid{area.Width(), area.Height(), {}};
    const auto* bgra = static_cast<const std::uint8_t*>(bits);
    grid.Pixels.reserve(static_cast<std::size_t>(area.Width() * area.Height()));
    for (int i = 0; i < area.Width() * area.Height(); ++i) {
        const std::uint8_t* p = bgra + 4 * i;
        grid.Pixels.push_back(RGB(p[2], p[1], p[0]));
    }
    // Restored before the owners delete the DC and the section, as a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(dc.get(), previous);
    return grid;
}

void WriteBitmapFile(const std::string& path, const PixelGrid& grid) {
    // Rows of 24-bit pixels padded to a multiple of 4 bytes: width 427 gives 1281, rounded up to
    // 1284.
    const int rowBytes = (grid.Width * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * grid.Height);
    BITMAPFILEHEADER file{};
    // The bytes B and M as a little-endian 16-bit value; the pixels follow the 54 bytes of both
    // headers.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = grid.Width;
    header.biHeight = grid.Height;  // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = imageSize;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    std::vector<char> row(static_cast<std::size_t>(rowBytes), 0);
    // A positive height means bottom-up, so the bottom row is written first.
    for (int y = grid.Height - 1; y >= 0; --y) {
        for (int x = 0; x < grid.Width; ++x) {
            const std::uint32_t c = grid.At(x, y);
            row[static_cast<std::size_t>(3 * x)] = static_cast<char>(GetBValue(c));
            row[static_cast<std::size_t>(3 * x + 1)] = static_cast<char>(GetGValue(c));
            row[static_cast<std::size_t>(3 * x + 2)] = static_cast<char>(GetRValue(c));
        }
        out.write(row.data(), rowBytes);
    }
    // Stream errors stick, so one check after all writes catches a failed open or write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

PixelGrid PatternPicture(int width, int height) {
    PixelGrid grid{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A teal field with a red band across the top and a yellow
            // square in the bottom right corner.
            std::uint32_t c = RGB(0, 128, 128);
            if (y < 20) c = RGB(200, 0, 0);
            // Checked after the red band, so the yellow corner wins; a picture at most 40 pixels
            // on both sides is yellow throughout, since width - 40 and height - 40 are then at
            // most 0.
            if (x >= width - 40 && y >= height - 40) c = RGB(255, 255, 0);
            grid.Pixels.push_back(c);
        }
    }
    return grid;
}

PixelGrid InteriorReference(const char* text, int w, int h, std::uint32_t fill, std::uint32_t ink, int fontHeight) {
    window::Bitmap bitmap;
    bitmap.SetHeight(h);
    bitmap.SetWidth(w);
    HDC dc = bitmap.Canvas().Handle();
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    if (text != nullptr) {
        HFONT font = CreateFontW(fontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");
        HGDIOBJ previous = SelectObject(dc, font);
        const std::wstring wide = ScreenText(text);
        SIZE extent{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        SetTextColor(dc, ink);
        SetBkColor(dc, fill);
        SetBkMode(dc, OPAQUE);
        // Centred with halves rounded down: w = 100 and a 41-pixel extent give x = 50 - 20 = 30.
        TextOutW(dc, w / 2 - extent.cx / 2, h / 2 - extent.cy / 2, wide.c_str(), static_cast<int>(wide.size()));
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    return CapturePixels(dc, {0, 0, w, h});
}

PixelGrid SunkenEdgeReference(int width, int height) {
    window::Bitmap bitmap;
    bitmap.SetHeight(height);
    bitmap.SetWidth(width);
    RECT rect{0, 0, width, height};
    DrawEdge(bitmap.Canvas().Handle(), &rect, EDGE_SUNKEN, BF_RECT);
    return CapturePixels(bitmap.Canvas().Handle(), {0, 0, width, height});
}

ScratchDirectory::ScratchDirectory() {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    // Names run from attempt 0 upward with the process id; CreateDirectoryA fails on an existing
    // name, so up to 1000 names are tried before giving up.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = std::string(temp) + "vxui" + std::to_string(GetCurrentProcessId()) + "_" +
                                std::to_string(attempt);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate + "\\";
            return;
        }
    }
    throw std::runtime_error("no scratch directory");
}

// Removes one level only: subdirectories go only if empty, as a directory made under a file's name
// is; failures are ignored.
ScratchDirectory::~ScratchDirectory() {
    WIN32_FIND_DATAA entry;
    const OwnedFind find(FindFirstFileA((path_ + "*").c_str(), &entry));
    if (find) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryA((path_ + name).c_str());
            } else {
                DeleteFileA((path_ + name).c_str());
            }
        } while (FindNextFileA(find.get(), &entry));
    }
    RemoveDirectoryA(path_.c_str());
}

std::unique_ptr<ui::TPicForm> MakeHostForm(int width, int height) {
    // Owned by the test application's window; the picture is hidden so it does not cover the
    // controls placed on the form, and Update paints the form before a test reads it.
    auto form = std::make_unique<ui::TPicForm>(TestApplication(), TestApplication().Handle());
    form->PicImage().SetVisible(false);
    SetWindowPos(form->Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    form->Show();
    form->SetLeft(0);
    form->SetTop(0);
    form->Update();
    return form;
}

namespace {

// A named CALLBACK function, not a lambda: on i686 a lambda converts only
// to a cdecl pointer, and the enumeration calls stdcall.
BOOL CALLBACK CountFormWindow(HWND window, LPARAM counter) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    // Class names are cut to 31 characters by the buffer, then compared whole.
    if (std::wstring(name) == window::kFormWindowClass) ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

}  // namespace

int LiveFormWindows() {
    int count = 0;
    // EnumThreadWindows visits only the thread's top-level windows, so child windows are not
    // counted.
    EnumThreadWindows(GetCurrentThreadId(), CountFormWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

vx::SplashPictures SplashPicturesIn(const std::string& dir) {
    vx::PackageExtractor extractor;
    // Anything but Unsealed from HoldSplash ends the calling test with an exception.
    if (extractor.HoldSplash(dir) != vx::SealCheck::Unsealed) throw std::runtime_error("a test program is unsealed");
    return extractor.HeldSplash();
}

}  // namespace vx::testing
