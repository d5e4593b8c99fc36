#pragma once
// The seal room inside a Setup.exe file (a Windows PE image): finding it,
// reading it and sealing it, with the header's checksum set again. Sealing
// comes before signing: a certificate table covers the room, so a signed
// program is refused rather than left with a signature that no longer
// matches. The same bytes in give the same bytes out on every platform.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/seal.hpp"

namespace vx {

struct PeSealRoom {
    std::string Problem;         // why the image has no room to seal; empty when it has
    std::size_t RoomAt = 0;      // file offset of the room's first byte
    std::size_t ChecksumAt = 0;  // file offset of the optional header's CheckSum field
    bool Signed = false;         // it carries a certificate table
    bool EarlierFormat = false;  // its room is of the earlier format (RoomAt is set, Problem says so)
};
PeSealRoom FindSealRoom(const std::vector<std::uint8_t>& image);

SealRoom ReadSealRoom(const std::vector<std::uint8_t>& image, const PeSealRoom& place);

// The PE checksum: 16-bit words summed with the carry folded back, the
// CheckSum field counted as zero, plus the file's length.
std::uint32_t PeChecksum(const std::vector<std::uint8_t>& image, std::size_t checksumAt);

// Writes the seal of contents into the image's room and sets its checksum.
// Returns why it cannot (no room, or a signature already there: seal, then
// sign), leaving the image as it was; empty when sealed.
std::string SealImage(std::vector<std::uint8_t>& image, const SealedContents& contents);

}  // namespace vx
