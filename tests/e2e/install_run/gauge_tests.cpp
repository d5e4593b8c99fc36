// What the user sees at the end of the extraction: for the two seconds
// before the windows close, the gauge stands full and reads "100 %".
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "window/handles.hpp"
#include "install_run/install_run_fixture.hpp"

namespace vx::e2e {
namespace {

// The gauge in the progress window's client area, and its interior inside
// the two-pixel sunken frame.
constexpr int kGaugeLeft = 58, kGaugeTop = 70, kGaugeWidth = 239, kGaugeHeight = 23;
constexpr int kFrame = 2;
constexpr int kInteriorWidth = kGaugeWidth - 2 * kFrame, kInteriorHeight = kGaugeHeight - 2 * kFrame;
constexpr std::uint32_t kNavy = 0x000080;  // as captured: 0x00RRGGBB

Picture Crop(const Picture& picture, int left, int top, int width, int height) {
    Picture part;
    part.Width = width;
    part.Height = height;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) part.Pixels.push_back(picture.At(x, y));
    return part;
}

std::uint32_t FromColorRef(COLORREF color) {
    return (static_cast<std::uint32_t>(GetRValue(color)) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

// The interior of a full gauge drawn here independently: navy, with
// "100 %" in white in the middle, in the gauge's bold 8-point font.
Picture FullGaugeInterior() {
    window::WindowDC screen(nullptr);
    window::OwnedMemoryDC memory(CreateCompatibleDC(screen.get()));
    window::OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), kInteriorWidth, kInteriorHeight));
    window::OwnedFont font(CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif"));
    window::OwnedBrush navy(CreateSolidBrush(RGB(0, 0, 0x80)));
    if (!memory || !bitmap || !font || !navy) throw std::runtime_error(LastErrorText("drawing the expected gauge"));
    Picture picture;
    picture.Width = kInteriorWidth;
    picture.Height = kInteriorHeight;
    picture.Pixels.resize(static_cast<std::size_t>(kInteriorWidth) * kInteriorHeight);
    {
        window::Selection selectedBitmap(memory.get());
        selectedBitmap.Select(bitmap.get());
        window::Selection selectedFont(memory.get());
        selectedFont.Select(font.get());
        const RECT all{0, 0, kInteriorWidth, kInteriorHeight};
        FillRect(memory.get(), &all, navy.get());
        const wchar_t text[] = L"100 %";
        SIZE size{};
        GetTextExtentPoint32W(memory.get(), text, 5, &size);
        SetTextColor(memory.get(), RGB(0xFF, 0xFF, 0xFF));
        SetBkColor(memory.get(), RGB(0, 0, 0x80));
        SetBkMode(memory.get(), OPAQUE);
        TextOutW(memory.get(), kInteriorWidth / 2 - size.cx / 2, kInteriorHeight / 2 - size.cy / 2, text, 5);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kInteriorWidth;
    info.bmiHeader.biHeight = -kInteriorHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(memory.get(), static_cast<HBITMAP>(bitmap.get()), 0, kInteriorHeight, picture.Pixels.data(), &info,
                  DIB_RGB_COLORS) != kInteriorHeight)
        throw std::runtime_error(LastErrorText("reading the expected gauge"));
    for (auto& pixel : picture.Pixels) pixel &= 0x00FFFFFF;
    return picture;
}

// Where the gauge's interior starts in a picture of the whole window.
POINT InteriorOrigin(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    return {client.x - frame.left + kGaugeLeft + kFrame, client.y - frame.top + kGaugeTop + kFrame};
}

// Full: the first and last columns of the interior are navy (the text
// stands in the middle; while the bar grows the right end is white).
bool EdgesAreNavy(const Picture& interior) {
    for (int y = 0; y < interior.Height; ++y)
        if (interior.At(0, y) != kNavy || interior.At(interior.Width - 1, y) != kNavy) return false;
    return true;
}

std::size_t DifferingPixels(const Picture& a, const Picture& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.Pixels.size() && i < b.Pixels.size(); ++i) count += a.Pixels[i] != b.Pixels[i];
    return count;
}

class GaugeAtTheEnd : public InstallRunCase {};

TEST_F(GaugeAtTheEnd, StandsFullAtOneHundredPercentDuringThePause) {
    // The data file holds exactly the streams.
    WritePackage(*folder, L"src",
                 SecondStagePackage("示例程序", "exit=0\n",
                                    {{"data.bin", Noise(60000, 9)}, {"readme.txt", std::string(2000, 'x')}}));

    ProcessRun run(InstallRun(L""));
    std::optional<Picture> paused;
    HWND window = nullptr;
    std::uint64_t fullSince = 0;
    const std::uint64_t deadline = GetTickCount64() + kRunTimeout;
    while (!paused && GetTickCount64() < deadline) {
        const auto progress = ProgressWindow(run);
        if (!progress) {
            if (window != nullptr) break;  // it closed before a full gauge was seen
            Sleep(20);
            continue;
        }
        window = progress->Handle;
        try {
            const POINT origin = InteriorOrigin(window);
            if (!EdgesAreNavy(Crop(CaptureWindow(window), origin.x, origin.y, kInteriorWidth, kInteriorHeight))) {
                Sleep(20);
                continue;
            }
            fullSince = GetTickCount64();
            // Well inside the two seconds: everything has been painted.
            Sleep(400);
            Picture picture = CaptureWindow(window);
            if (IsWindowVisible(window)) paused = std::move(picture);
        } catch (const std::runtime_error&) {
            break;  // the window went away while it was being captured
        }
    }
    ASSERT_TRUE(paused.has_value()) << "no full gauge was seen while the progress window was up\n"
                                    << run.DescribeEvents();
    std::printf("full gauge seen; captured %llu ms later\n",
                static_cast<unsigned long long>(GetTickCount64() - fullSince));
    SavePicture(*paused, L"_window");

    const POINT origin = InteriorOrigin(window);
    const Picture interior = Crop(*paused, origin.x, origin.y, kInteriorWidth, kInteriorHeight);
    const Picture expected = FullGaugeInterior();
    EXPECT_EQ(DifferingPixels(interior, expected), 0u) << "the bar should be navy throughout with \"100 %\" in its middle";
    if (interior != expected) {
        SavePicture(interior, L"_interior");
        SavePicture(expected, L"_expected");
    }

    // The sunken frame around it: shadow above and left, highlight below
    // and right on the outside.
    const int gaugeX = origin.x - kFrame, gaugeY = origin.y - kFrame;
    EXPECT_EQ(paused->At(gaugeX, gaugeY), FromColorRef(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(paused->At(gaugeX + kGaugeWidth - 1, gaugeY + kGaugeHeight - 1),
              FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT)));

    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(SecondStageStarts().size(), 1u);
}

}  // namespace
}  // namespace vx::e2e
