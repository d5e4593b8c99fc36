// What create and test accept beside a package: a bootstrapper that is a
// Windows GUI program, splash pictures that the splash can load.

#include <gtest/gtest.h>

#include "support/medium_fixture.hpp"
#include "vxpack/medium_check.hpp"

namespace vx::tool {
namespace {

using testing::Bitmap;
using testing::MediumBytes;
using testing::PeProgram;

// Checks, table by table, that CheckBootstrapper and CheckSplashBitmap report the expected problem
// and warning for each sample medium. Each Case holds a sample's bytes and a piece of text
// expected in the problem and in the warnings, where an empty string means none is allowed; Expect
// compares one Findings against it. Bootstrapper samples come from PeProgram, some damaged here by
// hand; splash samples come from Bitmap, plus a PNG signature and truncated pixels built here.
// Last, BitmapProblem is checked to fill the shape it is given.
struct Case {
    const char* What;
    MediumBytes Bytes;
    const char* Problem;  // "" when accepted
    const char* Warning;  // "" when none
};

// The problem is matched as a substring, not for equality; the warnings are joined one per line
// first, so a case's text can match any single warning.
void Expect(const Case& c, const Findings& found) {
    if (*c.Problem == '\0')
        EXPECT_EQ(found.Problem, "") << c.What;
    else
        EXPECT_NE(found.Problem.find(c.Problem), std::string::npos) << c.What << ": " << found.Problem;
    std::string warnings;
    for (const std::string& warning : found.Warnings) warnings += warning + "\n";
    if (*c.Warning == '\0')
        EXPECT_EQ(warnings, "") << c.What;
    else
        EXPECT_NE(warnings.find(c.Warning), std::string::npos) << c.What << ": " << warnings;
}

TEST(MediumCheck, Bootstrapper) {
    MediumBytes noPe = PeProgram();
    // One byte inside the program changes while the 'MZ' start stays, so only the PE header check
    // can fail.
    noPe[0x40] = 'N';
    MediumBytes cut = PeProgram();
    // Cut to 0x80 bytes, the header is expected to give the same problem as the damaged one above.
    cut.resize(0x80);
    const Case cases[] = {
        {"32-bit GUI program", PeProgram(), "", ""},
        {"console program", PeProgram(3), "", "a console program"},
        {"64-bit GUI program", PeProgram(2, 0x8664), "", "does not start on 32-bit Windows"},
        {"DLL", PeProgram(2, 0x14C, 0x2102), "a DLL", ""},
        {"no MZ", MediumBytes(512, 'x'), "does not start with 'MZ'", ""},
        {"MZ without PE", noPe, "without a PE header", ""},
        {"header cut off", cut, "without a PE header", ""},
        {"empty", {}, "does not start with 'MZ'", ""},
    };
    for (const Case& c : cases) Expect(c, CheckBootstrapper(c.Bytes));
}

TEST(MediumCheck, SplashBitmap) {
    MediumBytes png(64, 0);
    // Only the four signature bytes are set; the other 60 stay zero.
    png[0] = 0x89, png[1] = 'P', png[2] = 'N', png[3] = 'G';
    MediumBytes cutPixels = Bitmap(100, 50);
    // Dropping 10 bytes from the end is what the expected message names: 10 bytes before its pixel
    // data.
    cutPixels.resize(cutPixels.size() - 10);
    const Case cases[] = {
        {"24-bit 427x273", Bitmap(427, 273), "", ""},
        {"top-down 32-bit", Bitmap(20, -20, 32), "", ""},
        {"8-bit with palette", Bitmap(33, 7, 8), "", ""},
        {"RLE8", Bitmap(64, 64, 8, 1), "", ""},
        {"bit fields at 16 bits", Bitmap(10, 10, 16, 3), "", ""},
        {"1-bit", Bitmap(9, 9, 1), "", ""},
        {"the screen's size", Bitmap(1024, 768, 8), "", ""},
        {"wider than the screen", Bitmap(1025, 10, 8), "", "larger than a 1024x768 screen"},
        {"taller than the screen", Bitmap(10, 769, 8), "", "larger than a 1024x768 screen"},
        {"PNG file", png, "a PNG picture", ""},
        {"PNG inside a bitmap", Bitmap(10, 10, 24, 5), "a PNG inside", ""},
        {"JPEG inside a bitmap", Bitmap(10, 10, 24, 4), "a JPEG inside", ""},
        {"RLE8 at 24 bits", Bitmap(10, 10, 24, 1), "RLE8", ""},
        {"pixels cut short", cutPixels, "10 bytes before its pixel data", ""},
        {"two planes", Bitmap(10, 10, 24, 0, 2), "2 planes", ""},
        {"no width", Bitmap(0, 10), "no pixels", ""},
        {"7 bits per pixel", Bitmap(10, 10, 7), "7 bits per pixel", ""},
        {"not a bitmap", MediumBytes(100, 'x'), "does not start with 'BM'", ""},
    };
    // false checks the ordinary splash; the calls below pass true for the low-colour picture,
    // where 24 bits warn and 8 bits do not.
    for (const Case& c : cases) Expect(c, CheckSplashBitmap(c.Bytes, false));
    // The low-colour picture is shown on 8-bit displays.
    Expect({"deep low-colour picture", Bitmap(10, 10, 24), "", "fewer than 16 bits per pixel"},
           CheckSplashBitmap(Bitmap(10, 10, 24), true));
    Expect({"8-bit low-colour picture", Bitmap(10, 10, 8), "", ""}, CheckSplashBitmap(Bitmap(10, 10, 8), true));
    BitmapShape shape;
    // An empty result means no problem, and shape is filled as output.
    EXPECT_EQ(BitmapProblem(Bitmap(10, 10, 8), shape), "");
    EXPECT_EQ(shape.Width, 10);
    EXPECT_EQ(shape.BitsPerPixel, 8);
}

}  // namespace
}  // namespace vx::tool
