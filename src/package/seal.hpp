#pragma once
// The seal: what binds a medium to one Setup.exe. Setup.exe carries a room
// of fixed size in a section of its own, which its Authenticode signature
// covers; sealed, the room holds the size and SHA-256 of each of the three
// package files and of each splash picture that lay beside them, or that
// the picture was absent. A sealed Setup.exe runs only the medium it was
// sealed for. Built, the room is empty: such a Setup.exe runs any package.
//
// The room's 216 bytes, integers little-endian:
//   0   8 bytes  "VXSEAL2\0", the room's mark
//   8   4 bytes  the state: 0 empty (all that follows zero), 1 sealed; any
//                other room is not to be trusted
//   12  4 bytes  the splash pictures sealed as present: bit 0 Setup.bmp,
//                bit 1 Setup16.bmp; no other bit
//   16  3 x 40   the list, data and library files, in that order:
//                size (8 bytes), SHA-256 (32 bytes)
//   136 2 x 40   Setup.bmp and Setup16.bmp alike; all zero when absent
//
// The earlier room (mark "VXSEAL\0\0", 136 bytes, no pictures) is not read
// as a seal: a program that carries it is of an earlier build.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "file/file.hpp"
#include "package/facts.hpp"
#include "package/sha256.hpp"

namespace vx {

inline constexpr char kSealSectionName[] = ".vxseal";
inline constexpr std::size_t kSealRoomSize = 216;
inline constexpr std::array<std::uint8_t, 8> kSealMark{'V', 'X', 'S', 'E', 'A', 'L', '2', 0};
inline constexpr std::array<std::uint8_t, 8> kEarlierSealMark{'V', 'X', 'S', 'E', 'A', 'L', 0, 0};
using SealRoom = std::array<std::uint8_t, kSealRoomSize>;

// The size and digest of one file.
struct SealedFile {
    std::uint64_t Size = 0;
    Sha256Digest Digest{};
    friend bool operator==(const SealedFile&, const SealedFile&) = default;
};
// List, data and library file, the order of kPackageFileNames.
using SealedPackage = std::array<SealedFile, 3>;
// The splash pictures in the order of kSealedSplashNames; none for one
// that was absent.
inline constexpr const char* kSealedSplashNames[] = {kSplashName, kLowColourSplashName};
using SealedSplash = std::array<std::optional<SealedFile>, 2>;
// Everything a seal vouches for.
struct SealedContents {
    SealedPackage Package{};
    SealedSplash Splash{};
    friend bool operator==(const SealedContents&, const SealedContents&) = default;
};

// What a room holds.
enum class SealState {
    Empty,     // no seal: nothing is checked
    Sealed,    // a seal to check the medium against
    Unusable,  // no room's mark, or a state this program does not know
};
struct ReadSeal {
    SealState State = SealState::Unusable;
    SealedContents Contents{};
};
ReadSeal DecodeSeal(const SealRoom& room);
// The room of a program as built.
SealRoom EmptySealRoom();
SealRoom EncodeSeal(const SealedContents& contents);

// The size and SHA-256 of an open file, read from its start to its end
// through the handle given; the file is left at its start again.
SealedFile DigestOfOpenFile(File& file);

}  // namespace vx
