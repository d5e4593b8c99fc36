#pragma once
// What a package and the medium it ships on are, for every program that
// reads or writes one: the names of the files, the limits of the format
// (entry_planner.hpp judges a list record by them). Setup.exe,
// vxpack and the fuzzers all take them from here, so that the writer
// refuses exactly what the reader would.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// The layout of the package's files. All integers are little-endian on
// every platform.
//
// The list file: one record per entry, then the number of entries in its
// last four bytes. A record is read in one piece of 89 bytes and is followed
// by 4 unused bytes:
//   0   the name's length in bytes
//   1   the name (code page 936), at most 80 bytes; the rest is zero
//   81  the size of the entry's zlib stream in the data file (signed 32-bit)
//   85  the Adler-32 of the entry's expanded bytes
inline constexpr std::size_t kNameLengthOffset = 0;
inline constexpr std::size_t kNameOffset = 1;
inline constexpr std::size_t kMaxNameLength = 80;
inline constexpr std::size_t kCompressedSizeOffset = kNameOffset + kMaxNameLength;  // 81
inline constexpr std::size_t kChecksumOffset = kCompressedSizeOffset + 4;            // 85
inline constexpr std::size_t kListEntrySize = kChecksumOffset + 4;                   // 89
inline constexpr std::size_t kListEntryStride = kListEntrySize + 4;                  // 93
// The list's size for a count of entries: the records, then the count.
inline constexpr std::uint64_t ListFileSize(std::uint32_t count) { return std::uint64_t{kListEntryStride} * count + 4; }
//
// The library file: 556 bytes, of which only the title field is read, the
// title (code page 936) up to its first NUL or all 260 bytes.
inline constexpr std::uint64_t kTitleOffset = 296;
inline constexpr std::size_t kTitleFieldSize = 260;
inline constexpr std::size_t kLibraryFileSize = kTitleOffset + kTitleFieldSize;  // 556
//
// The data file: the entries' zlib streams one after another, in the
// list's order, and nothing after the last.

// The data file is below 2 GiB: the bootstrapper's gauge takes its size as
// a signed 32-bit maximum. Every reader and writer refuses a larger one
// with the one fault, FaultKind::DataTooLarge.
inline constexpr std::uint64_t kMaxDataSize = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
inline constexpr bool DataSizeFits(std::uint64_t size) { return size <= kMaxDataSize; }
static_assert(kMaxDataSize + 1 == std::uint64_t{2} << 30, "the fault's words name the limit");

// The bootstrapper paces its expansion, so that even a small package's run
// can be watched: it reads an entry's stream in chunks of at most 16 KiB
// and waits 50 ms after every read, the entry's last, empty read included;
// then the full gauge stays on screen for 2 s before the window closes.
inline constexpr std::int32_t kReadChunkSize = 16384;
inline constexpr std::int32_t kChunkPacingMilliseconds = 50;
inline constexpr std::int32_t kFullGaugePauseMilliseconds = 2000;

}  // namespace vx
