#pragma once
// What is wrong with a package, as a value: a kind and the data that goes
// with it. The package core reports every fault this way and words none
// of them; vxpack words each one once (and gives it a stable code for
// scripts), and Setup.exe shows only the fixed box of the stage that
// failed.

#include <cstddef>
#include <cstdint>

namespace vx {

// Why a name may not be handed to the file system.
enum class NameFlaw : std::uint8_t {
    None,
    Empty,
    Directory,              // "." or ".."
    EndsInsideCharacter,    // a lead byte of code page 936 with nothing after it
    NotCodePage936,         // a lead byte followed by no trail byte
    PathSeparator,          // '\' or '/'
    Colon,
    ControlCharacter,
    EndsWithDotOrBlank,     // Windows drops them: "a." is written as "a"
    DeviceName,             // CON, NUL, COM1, ...: a device, not a file
    SystemEndsInsideCharacter,  // as the system's code page reads the name
    SystemPathSeparator,        // as the system's code page reads the name
};

enum class FaultKind : std::uint8_t {
    None,
    ListTooShort,         // the list file cannot hold its count: Size
    ListEnds,             // the list ends before the entry: Count, the entries it declares
    NameTooLong,          // Size, the name length byte
    UnsafeName,           // Flaw
    NegativeSize,         // Size, the compressed size as the list holds it (unsigned)
    StreamPlaceUnknown,   // a negative size earlier hides where this stream starts
    ReplacesPackageFile,  // the entry would replace one of the package's own files
    DataTooLarge,         // the data file is 2 GiB or larger: Size
    DataFileEnds,         // the data file ends inside this entry's stream: Size, the data file's size
    DamagedStream,        // zlib refused the stream, or input was left after its end
    ChecksumMismatch,     // Listed against Found
};

struct PackageFault {
    FaultKind Kind = FaultKind::None;
    NameFlaw Flaw = NameFlaw::None;
    std::uint64_t Size = 0;
    std::uint32_t Listed = 0;
    std::uint32_t Found = 0;

    explicit operator bool() const noexcept { return Kind != FaultKind::None; }
};

inline PackageFault FaultOf(FaultKind kind, std::uint64_t size = 0) { return {kind, NameFlaw::None, size, 0, 0}; }

}  // namespace vx
