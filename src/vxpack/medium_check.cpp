/*
 * Judges files against what a package's medium needs. ReadFileStart reads at most a limit of bytes
 * from a file, and the checks work on those bytes. CheckBootstrapper reads the MZ and PE headers
 * to find a 32-bit Windows GUI program. BitmapProblem checks a BMP header and the length of its
 * pixel data, filling a BitmapShape only when nothing is wrong; SplashWarnings then weighs that
 * shape against the reference screen and colour depth. Results come back as Findings: one problem
 * text and any number of warnings.
 */
#include "vxpack/medium_check.hpp"

#include <limits>

#include "file/file.hpp"
#include "package/little_endian.hpp"

namespace vx::tool {
namespace {

constexpr std::uint32_t kGuiSubsystem = 2;
constexpr std::uint32_t kConsoleSubsystem = 3;
constexpr std::uint32_t kI386 = 0x14C;
constexpr std::uint32_t kDllFlag = 0x2000;

}  // namespace

// Reading stops at end of file and the vector is trimmed to what was read, so a file that shrank
// yields fewer bytes.
std::vector<std::uint8_t> ReadFileStart(const std::string& path, std::size_t limit) {
    File file = File::OpenForReading(path);
    const std::uint64_t size = file.size();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, limit)));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const std::size_t n = file.ReadSome(bytes.data() + filled, bytes.size() - filled);
        if (n == 0) break;
        filled += n;
    }
    bytes.resize(filled);
    file.Close();
    return bytes;
}

Findings CheckBootstrapper(const std::vector<std::uint8_t>& b) {
    Findings found;
    // At least 64 bytes are needed so the 32-bit PE offset at 0x3C lies inside the buffer.
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') {
        found.Problem = "not a Windows program (it does not start with 'MZ')";
        return found;
    }
    // Widened to 64 bits, so adding 94 in the bounds check below cannot wrap for any offset read.
    const std::uint64_t pe = LittleEndian32At(b, 0x3C);
    // Signature, file header (20 bytes) and the optional header up to its
    // subsystem field (offset 68, the same in PE32 and PE32+).
    if (pe + 24 + 70 > b.size() || b[pe] != 'P' || b[pe + 1] != 'E' || b[pe + 2] != 0 || b[pe + 3] != 0) {
        found.Problem = "not a Windows PE program (an 'MZ' file without a PE header)";
        return found;
    }
    const auto at = static_cast<std::size_t>(pe);
    // The characteristics field lies 22 bytes past the PE start: 4 for the signature, then 18 into
    // the file header.
    if ((LittleEndian16At(b, at + 22) & kDllFlag) != 0) {
        found.Problem = "a DLL, not a program";
        return found;
    }
    // The bounds check above guarantees pe+94 bytes, enough for this 2-byte read at pe+92.
    const std::uint32_t subsystem = LittleEndian16At(b, at + 24 + 68);
    if (subsystem == kConsoleSubsystem)
        found.Warnings.push_back("a console program, not a Windows GUI program: a console window opens beside it");
    else if (subsystem != kGuiSubsystem)
        found.Warnings.push_back("not a Windows GUI program (subsystem " + std::to_string(subsystem) + ")");
    // The machine field is the first one after the 4-byte signature.
    if (LittleEndian16At(b, at + 4) != kI386)
        found.Warnings.push_back("not a 32-bit x86 program: it does not start on 32-bit Windows");
    return found;
}

std::string BitmapProblem(const std::vector<std::uint8_t>& b, BitmapShape& shape) {
    // PNG and JPEG are recognised first, so their message can name what the file is rather than
    // the generic one.
    if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return "a PNG picture, not a Windows bitmap (.bmp): save it as BMP";
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return "a JPEG picture, not a Windows bitmap (.bmp): save it as BMP";
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return "not a Windows bitmap (.bmp) file: it does not start with 'BM'";
    const std::uint32_t pixelsAt = LittleEndian32At(b, 10);
    const std::uint32_t headerSize = LittleEndian32At(b, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    // The 12-byte header holds 16-bit unsigned width and height and no compression field.
    // Compression stays 0 and height cannot be negative.
    if (headerSize == 12) {
        width = LittleEndian16At(b, 18);
        height = LittleEndian16At(b, 20);
        planes = LittleEndian16At(b, 22);
        bits = LittleEndian16At(b, 24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        // Only the first 40 bytes of a longer header are read, so 54 bytes suffice whatever
        // headerSize says.
        if (b.size() < 14 + 40) return "the file ends inside its bitmap header";
        // Signed 32-bit values, where a negative height marks rows stored top-down.
        width = static_cast<std::int32_t>(LittleEndian32At(b, 18));
        height = static_cast<std::int32_t>(LittleEndian32At(b, 22));
        planes = LittleEndian16At(b, 26);
        bits = LittleEndian16At(b, 28);
        compression = LittleEndian32At(b, 30);
    } else {
        return "its bitmap header has an unknown size (" + std::to_string(headerSize) + " bytes)";
    }
    if (planes != 1) return "its header gives " + std::to_string(planes) + " planes; bitmaps have 1";
    if (width <= 0 || height == 0)
        return "it has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    // For example, a height of -480 becomes 480 with topDown set.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return std::to_string(bits) + " bits per pixel; bitmaps have 1, 4, 8, 16, 24 or 32";
    }
    switch (compression) {
        case 0:
            break;  // uncompressed
        case 1:
            // Run-length data is accepted only when bottom-up and at the matching depth: 8 bits
            // for RLE8, 4 bits for RLE4.
            if (bits != 8 || topDown)
                return "run-length compression (RLE8) with " + std::to_string(bits) + " bits per pixel";
            break;
        case 2:
            if (bits != 4 || topDown)
                return "run-length compression (RLE4) with " + std::to_string(bits) + " bits per pixel";
            break;
        case 3:
            if (bits != 16 && bits != 32)
                return "bit-field colours with " + std::to_string(bits) + " bits per pixel";
            break;
        case 4:
            return "a JPEG inside a bitmap file, which the splash cannot show: save it as a plain BMP";
        case 5:
            return "a PNG inside a bitmap file, which the splash cannot show: save it as a plain BMP";
        default:
            return "an unknown compression (" + std::to_string(compression) + ")";
    }
    if (pixelsAt > b.size()) return "its pixel data would start after the end of the file";
    // Only uncompressed and bit-field data have a size that follows from the header; run-length
    // data is not measured.
    if (compression == 0 || compression == 3) {
        // Each row is padded to a multiple of 4 bytes. Width 101 at 24 bits gives (2424 + 31) / 32
        // * 4 = 304 bytes.
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        const std::uint64_t needed = static_cast<std::uint64_t>(pixelsAt) + stride * static_cast<std::uint64_t>(height);
        if (needed > b.size())
            return "the file ends " + std::to_string(needed - b.size()) + " bytes before its pixel data does";
    }
    // A height of INT32_MIN becomes 2147483648 after negation, so it is refused here rather than
    // overflowing the cast.
    if (width > std::numeric_limits<std::int32_t>::max() || height > std::numeric_limits<std::int32_t>::max())
        return "it is too large";
    shape = BitmapShape{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), static_cast<int>(bits)};
    return {};
}

std::vector<std::string> SplashWarnings(const BitmapShape& shape, bool lowColour) {
    std::vector<std::string> warnings;
    const std::string size = std::to_string(shape.Width) + "x" + std::to_string(shape.Height);
    // Either dimension alone is enough: 1024x800 warns on its height.
    if (shape.Width > kReferenceScreenWidth || shape.Height > kReferenceScreenHeight)
        warnings.push_back(size +
                           " pixels, larger than a 1024x768 screen: it is drawn from the screen's top left "
                           "corner and cut off at its edges");
    // Depth is judged only when lowColour is set, and 8 bits or fewer never warn.
    if (lowColour && shape.BitsPerPixel > 8)
        warnings.push_back(std::to_string(shape.BitsPerPixel) +
                           " bits per pixel: this picture is shown on displays of fewer than 16 bits per pixel, "
                           "which reduce its colours; an 8-bit (256-colour) bitmap shows as made");
    return warnings;
}

Findings CheckSplashBitmap(const std::vector<std::uint8_t>& bytes, bool lowColour) {
    Findings found;
    BitmapShape shape;
    found.Problem = BitmapProblem(bytes, shape);
    // Warnings are judged only for a bitmap without a problem, since only then is shape filled.
    if (found.Problem.empty()) found.Warnings = SplashWarnings(shape, lowColour);
    return found;
}

}  // namespace vx::tool
