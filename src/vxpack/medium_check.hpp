#pragma once
// What lies beside the package on a medium: the bootstrapper, which must
// be a Windows GUI program, and the splash pictures, which must be bitmaps
// that the splash can load. Shared by create (for --setup-exe, --splash,
// --splash16) and the audit of test.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::tool {

// The screen the placement advice is given for.
inline constexpr int kReferenceScreenWidth = 1024;
inline constexpr int kReferenceScreenHeight = 768;

struct Findings {
    std::string Problem;                // empty: the file can serve
    std::vector<std::string> Warnings;  // it serves, but not as one would wish
};

// The bytes of a program: refused unless it is a Windows PE program;
// warned when it is not a GUI program or not 32-bit.
Findings CheckBootstrapper(const std::vector<std::uint8_t>& bytes);

struct BitmapShape {
    std::int32_t Width = 0;
    std::int32_t Height = 0;  // always positive
    int BitsPerPixel = 0;
};

// The bytes of a picture: refused unless the splash can load it (a
// Windows bitmap file, uncompressed, RLE or bit fields, 1 to 32 bits per
// pixel, pixel data complete); warned when it will not show as made.
Findings CheckSplashBitmap(const std::vector<std::uint8_t>& bytes, bool lowColour);

// The checking half: why the splash cannot load the picture (empty when
// it can), and its shape when it can.
std::string BitmapProblem(const std::vector<std::uint8_t>& bytes, BitmapShape& shape);
// The advice half: what a loadable picture of this shape will look like.
std::vector<std::string> SplashWarnings(const BitmapShape& shape, bool lowColour);

// Up to limit bytes of the file at path; the file layer's failures pass.
std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit);

}  // namespace vx::tool
