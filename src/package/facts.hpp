#pragma once
// What a package and the medium it ships on are, for every program that
// reads or writes one: the names of the files, the limits of the format
// and the checks of a list record with the reasons they give. Setup.exe,
// vxpack and the fuzzers all take them from here, so that the writer
// refuses exactly what the reader would.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "package/ascii.hpp"

namespace vx {

// The names of a package's three files. The bootstrapper tests for one
// spelling and opens another; where letter case is ignored, as on Windows,
// both name the same file, and a writer may use either.
struct PackageFileName {
    const char* Checked;  // the spelling whose presence is tested
    const char* Opened;   // the spelling that is opened
};
inline constexpr std::array<PackageFileName, 3> kPackageFileNames{{
    {"_SETUP.LST", "_Setup.Lst"},
    {"_SETUP.z", "_Setup.z"},
    {"_SETUP.LIB", "_setup.lib"},
}};
inline constexpr const PackageFileName& kListFileName = kPackageFileNames[0];
inline constexpr const PackageFileName& kDataFileName = kPackageFileNames[1];
inline constexpr const PackageFileName& kLibraryFileName = kPackageFileNames[2];

// Whether name is one of the three, ASCII case aside.
inline bool IsPackageFileName(std::string_view name) {
    return std::any_of(kPackageFileNames.begin(), kPackageFileNames.end(),
                       [name](const PackageFileName& own) { return EqualIgnoringAsciiCase(name, own.Checked); });
}

// The second stage: the entry that the bootstrapper starts from its
// working directory once every entry is expanded.
inline constexpr char kSecondStageName[] = "setup.exe";
inline bool IsSecondStageName(std::string_view name) { return EqualIgnoringAsciiCase(name, kSecondStageName); }

// The medium beside the package: the bootstrapper the user starts and the
// splash bitmaps it looks for, the second for displays of fewer colours.
inline constexpr char kBootstrapperName[] = "Setup.exe";
inline constexpr char kSplashName[] = "Setup.bmp";
inline constexpr char kLowColourSplashName[] = "Setup16.bmp";

// The bootstrapper tests for, measures and loads its splash picture under
// three spellings, the measuring one in lower case: where letter case is
// ignored, as on Windows, all three name the one file.
struct SplashFileNames {
    const char* Existence;
    const char* Measuring;
    const char* Picture;
};
// Below 16 bits per pixel (a depth that cannot be read counts as 0) the
// low-colour picture, otherwise the other; there is no fallback between them.
inline constexpr SplashFileNames SplashFileNamesFor(int bitsPerPixel) {
    if (bitsPerPixel < 16) return {kLowColourSplashName, "setup16.bmp", kLowColourSplashName};
    return {kSplashName, "setup.bmp", kSplashName};
}

// A name in the list is at most 80 bytes (code page 936).
inline constexpr std::size_t kMaxNameLength = 80;

// The data file is below 2 GiB: the bootstrapper's gauge takes its size as
// a signed 32-bit maximum.
inline constexpr std::uint64_t kMaxDataSize = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
inline constexpr bool DataSizeFits(std::uint64_t size) { return size <= kMaxDataSize; }
// Why a reader refuses a data file that does not fit.
inline constexpr char kDataTooLargeReason[] = "the data file is 2 GiB or larger";

// The checks of one list record's fields: the reason the field is refused,
// or an empty text when it is accepted.
std::string NameLengthProblem(std::size_t nameLength);
std::string CompressedSizeProblem(std::int32_t compressedSize);

}  // namespace vx
