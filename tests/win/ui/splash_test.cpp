// The splash step: which file, whether it is found, and the window it makes.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "setup/seams_win32.hpp"
#include "test_support.hpp"
#include "ui/main_form.hpp"
#include "ui/splash.hpp"
#include "window/bitmap.hpp"
#include "window/errors.hpp"

namespace {

using vx::testing::ScratchDirectory;

// What a case puts under its file name in the scratch directory: nothing, a bitmap of the pattern
// picture, bytes that begin with BM but hold no picture, or a directory.
enum class Content { None, Picture, Garbage, Directory };

// One row of the table below; Place is the splash window's screen rectangle as left, top, right,
// bottom, checked only when Shown is true.
struct SplashCase {
    const char* What;
    const char* FileName;
    Content Picture;
    int Width, Height;     // of the picture
    bool Found;            // the splash counts as found
    bool Shown;            // a visible splash window
    vx::window::Rect Place;  // where it is shown
};

TEST(SplashStep, FindsMeasuresPlacesAndShows) {
    auto& application = vx::testing::TestApplication();
    // The test display has at least 16 bits per pixel.
    ASSERT_GE(vx::ui::DisplayBitsPerPixel(application.Handle()), 16);
    // The rectangles fit a 1024 by 768 screen with the picture centred and halves rounded down:
    // (1024 - 427) / 2 = 298 and (768 - 273) / 2 = 247 give {298, 247, 725, 520}. A picture larger
    // than the screen goes to the top left corner at full size, and a Setup.bmp that is no bitmap
    // counts as found though no window shows.
    const SplashCase cases[] = {
        {"no file", nullptr, Content::None, 0, 0, false, false, {}},
        {"picture", "Setup.bmp", Content::Picture, 427, 273, true, true, {298, 247, 725, 520}},
        {"lower-case name", "setup.BMP", Content::Picture, 200, 100, true, true, {412, 334, 612, 434}},
        {"larger than the screen", "Setup.bmp", Content::Picture, 1100, 800, true, true, {0, 0, 1100, 800}},
        {"not a bitmap", "Setup.bmp", Content::Garbage, 0, 0, true, false, {}},
        {"a directory of that name", "Setup.bmp", Content::Directory, 0, 0, false, false, {}},
        {"only the low-colour file", "Setup16.bmp", Content::Picture, 427, 273, false, false, {}},
    };
    for (const SplashCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh directory and owner form for each case, so no case sees another's files or
        // windows.
        ScratchDirectory directory;
        const vx::testing::PixelGrid picture = vx::testing::PatternPicture(c.Width, c.Height);
        if (c.Picture == Content::Picture) {
            vx::testing::WriteBitmapFile(directory.Path() + c.FileName, picture);
        } else if (c.Picture == Content::Garbage) {
            std::ofstream(directory.Path() + c.FileName, std::ios::binary) << "BM this is no bitmap at all";
        } else if (c.Picture == Content::Directory) {
            CreateDirectoryA((directory.Path() + c.FileName).c_str(), nullptr);
        }
        vx::ui::TMainForm owner(application);
        std::unique_ptr<vx::ui::TPicForm> splash;
        // The return value and the window are checked apart: a found splash need not give a
        // window, and splash may stay empty.
        EXPECT_EQ(vx::ui::ShowSplash(application, owner, vx::testing::SplashPicturesIn(directory.Path()), splash),
                  c.Found);
        const bool shown = splash && IsWindowVisible(splash->Handle());
        EXPECT_EQ(shown, c.Shown);
        // A window that should not be there, or one that is missing, was already reported above;
        // the geometry checks need both sides to expect a window.
        if (!shown || !c.Shown) continue;

        RECT rect{};
        GetWindowRect(splash->Handle(), &rect);
        EXPECT_EQ((vx::window::Rect{rect.left, rect.top, rect.right, rect.bottom}), c.Place);
        EXPECT_EQ(splash->ClientWidth(), c.Width) << "no frame";
        EXPECT_EQ(splash->ClientHeight(), c.Height) << "no frame";
        EXPECT_FALSE(GetWindowLongPtrW(splash->Handle(), GWL_STYLE) & WS_CAPTION);
        EXPECT_EQ(GetWindow(splash->Handle(), GW_OWNER), owner.Handle());
        EXPECT_EQ(splash->PicImage().BoundsRect(), (vx::window::Rect{0, 0, c.Width, c.Height}));

        // Painted at once: the picture's pixels are on the window now (as
        // far as the screen shows them).
        const int right = std::min(c.Width, GetSystemMetrics(SM_CXSCREEN)) - 1;
        // Only pixels on the screen can be read back: for the 1100 by 800 picture on the 1024 by
        // 768 screen the table assumes, right = 1023 and bottom = 767.
        const int bottom = std::min(c.Height, GetSystemMetrics(SM_CYSCREEN)) - 1;
        HDC dc = GetDC(splash->Handle());
        // (5, 5) lies in the pattern's red band and the bottom points lie below it, so a blank or
        // upside-down picture fails; for pictures within the screen, (right, bottom) is in the
        // yellow corner.
        EXPECT_EQ(GetPixel(dc, 5, 5), picture.At(5, 5));
        EXPECT_EQ(GetPixel(dc, right, bottom), picture.At(right, bottom));
        EXPECT_EQ(GetPixel(dc, 5, bottom), picture.At(5, bottom));
        ReleaseDC(splash->Handle(), dc);
    }
}

// The whole file as bytes; empty when the file cannot be opened.
std::vector<std::uint8_t> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stores v little-endian over the four bytes from offset at, which must all lie inside b; the test
// below edits bitmap header fields with it.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The same bitmap from its bytes as from its file, and bytes that do not
// hold a whole picture refused, never read past their end.
TEST(BitmapBytes, LoadAsTheFileDoesAndRefuseWhatIsNotThere) {
    ScratchDirectory directory;
    const vx::testing::PixelGrid picture = vx::testing::PatternPicture(37, 21);
    const std::string path = directory.Path() + "p.bmp";
    vx::testing::WriteBitmapFile(path, picture);
    // The file has a 14-byte file header and a 40-byte info header, so the pixel offset is at byte
    // 10, biSize at 14, biWidth at 18, biHeight at 22 and biCompression at 30; each 37-pixel row
    // is padded from 111 to 112 bytes, 54 + 112 * 21 = 2406 bytes in all.
    const std::vector<std::uint8_t> bytes = ReadWhole(path);
    vx::window::Bitmap fromFile;
    fromFile.LoadFromFile(path);
    vx::window::Bitmap fromBytes;
    fromBytes.LoadFromBytes(bytes);
    ASSERT_EQ(fromBytes.Width(), 37);
    ASSERT_EQ(fromBytes.Height(), 21);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{36, 20}, std::pair{5, 17}, std::pair{20, 3}})
        EXPECT_EQ(GetPixel(fromBytes.Canvas().Handle(), x, y), GetPixel(fromFile.Canvas().Handle(), x, y)) << x << "," << y;

    // A top-down picture, its height negative: the same size.
    std::vector<std::uint8_t> topDown = bytes;
    // A height of -21 marks rows stored from the top; Height must still report 21.
    Put32(topDown, 22, static_cast<std::uint32_t>(-21));
    vx::window::Bitmap flipped;
    flipped.LoadFromBytes(topDown);
    EXPECT_EQ(flipped.Height(), 21);

    // Each edit goes on a fresh copy of the valid bytes and must throw WindowError. The last byte
    // is padding of the top row, which is written last, so dropping it leaves every pixel value in
    // place yet must still be refused; compression 4 is BI_JPEG.
    const struct {
        const char* What;
        std::function<void(std::vector<std::uint8_t>&)> Edit;
    } refused[] = {
        {"not BM", [](auto& b) { b[0] = 'X'; }},
        {"cut inside the header", [](auto& b) { b.resize(20); }},
        {"the last row short", [](auto& b) { b.pop_back(); }},
        {"pixels past the end", [](auto& b) { Put32(b, 10, static_cast<std::uint32_t>(b.size()) + 1); }},
        {"pixels inside the header", [](auto& b) { Put32(b, 10, 30); }},
        {"an unknown header size", [](auto& b) { Put32(b, 14, 20); }},
        {"a header longer than the file", [](auto& b) { Put32(b, 14, 0x7FFFFFF0); }},
        {"a height beyond the pixels", [](auto& b) { Put32(b, 22, 0x7FFFFFFF); }},
        {"no width", [](auto& b) { Put32(b, 18, 0); }},
        {"a JPEG inside", [](auto& b) { Put32(b, 30, 4); }},
    };
    for (const auto& c : refused) {
        std::vector<std::uint8_t> edited = bytes;
        c.Edit(edited);
        vx::window::Bitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromBytes(edited), vx::window::WindowError) << c.What;
    }
}

// The splash is made from the bytes it is given alone, whatever lies on
// the disk by then, and a picture not given is not found.
TEST(SplashStep, ThePictureIsParsedFromTheBytesGiven) {
    auto& application = vx::testing::TestApplication();
    ScratchDirectory directory;
    const vx::testing::PixelGrid heldPicture = vx::testing::PatternPicture(60, 40);
    vx::testing::WriteBitmapFile(directory.Path() + "held.bmp", heldPicture);
    vx::testing::WriteBitmapFile(directory.Path() + "Setup.bmp", vx::testing::PatternPicture(90, 70));
    vx::SplashPictures pictures;
    // The 60 by 40 picture is given as bytes while Setup.bmp on disk is 90 by 70, so a client
    // width of 60 shows the splash came from the bytes.
    pictures[0] = ReadWhole(directory.Path() + "held.bmp");
    {
        // Each block has its own owner and splash, destroyed at its closing brace before the next
        // block starts.
        vx::ui::TMainForm owner(application);
        std::unique_ptr<vx::ui::TPicForm> splash;
        EXPECT_TRUE(vx::ui::ShowSplash(application, owner, pictures, splash));
        ASSERT_TRUE(splash && IsWindowVisible(splash->Handle()));
        EXPECT_EQ(splash->ClientWidth(), 60) << "measured from the bytes given";
        HDC dc = GetDC(splash->Handle());
        EXPECT_EQ(GetPixel(dc, 5, 5), heldPicture.At(5, 5));
        EXPECT_EQ(GetPixel(dc, 59, 39), heldPicture.At(59, 39));
        ReleaseDC(splash->Handle(), dc);
    }
    {
        vx::ui::TMainForm owner(application);
        std::unique_ptr<vx::ui::TPicForm> splash;
        EXPECT_FALSE(vx::ui::ShowSplash(application, owner, vx::SplashPictures{}, splash));
        EXPECT_FALSE(splash);
    }
}

}  // namespace
