/*
 * Finds the seal room in a PE image and seals it. FindSealRoom reads the DOS header, the PE
 * signature, the COFF and optional headers and the section table, checking the bytes it reads
 * against the image's size and stopping with a Problem text. SealImage calls it, refuses a signed
 * image, copies EncodeSeal's bytes into the room and sets the checksum again with PeChecksum.
 */
#include "package/pe_seal.hpp"

#include <algorithm>
#include <cstring>

#include "package/little_endian.hpp"

namespace vx {
namespace {

constexpr std::uint32_t kPe32Magic = 0x10B;
constexpr std::uint32_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint32_t kSecurityDirectory = 4;

}  // namespace

PeSealRoom FindSealRoom(const std::vector<std::uint8_t>& b) {
    PeSealRoom place;
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') {
        place.Problem = "not a Windows program";
        return place;
    }
    // e_lfanew gives the signature's offset; the 24 bytes cover the 4-byte signature and the
    // 20-byte COFF header.
    const std::uint64_t pe = LittleEndian32At(b, 0x3C);
    if (pe + 24 > b.size() || std::memcmp(b.data() + pe, "PE\0\0", 4) != 0) {
        place.Problem = "not a Windows PE program";
        return place;
    }
    const auto at = static_cast<std::size_t>(pe);
    const std::uint32_t sections = LittleEndian16At(b, at + 6);
    const std::uint32_t optionalSize = LittleEndian16At(b, at + 20);
    const std::size_t optional = at + 24;
    const std::size_t sectionTable = optional + optionalSize;
    // With 3 sections and a table at 0x178, bytes up to 0x178 + 3 x 40 = 0x1F0 must exist.
    if (optionalSize < 2 || sectionTable + static_cast<std::uint64_t>(sections) * kSectionHeaderSize > b.size()) {
        place.Problem = "its PE headers are cut short";
        return place;
    }
    const std::uint32_t magic = LittleEndian16At(b, optional);
    if (magic != kPe32Magic && magic != kPe32PlusMagic) {
        place.Problem = "its optional header is neither PE32 nor PE32+";
        return place;
    }
    // NumberOfRvaAndSizes lies 92 bytes in for PE32 and 108 for PE32+; the data directories follow
    // it.
    const std::size_t countAt = optional + (magic == kPe32Magic ? 92 : 108);
    const std::size_t directories = countAt + 4;
    if (countAt + 4 > sectionTable) {
        place.Problem = "its PE headers are cut short";
        return place;
    }
    place.ChecksumAt = optional + 64;
    // Signed is read only when at least five directories are listed and entry 4 fits inside the
    // optional header; a nonzero offset or size counts as signed.
    if (LittleEndian32At(b, countAt) > kSecurityDirectory && directories + 8 * (kSecurityDirectory + 1) <= sectionTable) {
        const std::size_t security = directories + 8 * kSecurityDirectory;
        place.Signed = LittleEndian32At(b, security) != 0 || LittleEndian32At(b, security + 4) != 0;
    }
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::size_t header = sectionTable + i * kSectionHeaderSize;
        // One byte longer and zero-filled, so a name that fills all eight bytes still ends for
        // strcmp.
        char name[9] = {};
        std::memcpy(name, b.data() + header, 8);
        if (std::strcmp(name, kSealSectionName) != 0) continue;
        const std::uint64_t rawSize = LittleEndian32At(b, header + 16);
        const std::uint64_t rawAt = LittleEndian32At(b, header + 20);
        // Told apart from a broken room: vxpack says what to do about it.
        if (rawSize >= kEarlierSealMark.size() && rawAt + kEarlierSealMark.size() <= b.size() &&
            std::equal(kEarlierSealMark.begin(), kEarlierSealMark.end(), b.begin() + static_cast<std::ptrdiff_t>(rawAt))) {
            // The earlier mark is tested before the size, since its 136-byte room would fail the
            // 216-byte test as too small.
            place.RoomAt = static_cast<std::size_t>(rawAt);
            place.EarlierFormat = true;
            place.Problem = "its seal room is of an earlier format, which leaves the splash pictures unchecked "
                            "(a Setup.exe of an earlier release)";
            return place;
        }
        if (rawSize < kSealRoomSize || rawAt + kSealRoomSize > b.size()) {
            place.Problem = "its seal section is too small";
            return place;
        }
        place.RoomAt = static_cast<std::size_t>(rawAt);
        if (!std::equal(kSealMark.begin(), kSealMark.end(), b.begin() + static_cast<std::ptrdiff_t>(rawAt))) {
            place.Problem = "its seal section does not hold a seal room";
            return place;
        }
        return place;
    }
    place.Problem = "it has no room for a seal (a Setup.exe built before sealing existed)";
    return place;
}

SealRoom ReadSealRoom(const std::vector<std::uint8_t>& image, const PeSealRoom& place) {
    SealRoom room{};
    // The copy is unchecked: place must come from FindSealRoom on this image with an empty
    // Problem.
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(place.RoomAt), room.size(), room.begin());
    return room;
}

std::uint32_t PeChecksum(const std::vector<std::uint8_t>& image, std::size_t checksumAt) {
    // The field's own four bytes count as zero, wherever the words fall.
    auto byteAt = [&](std::size_t i) -> std::uint32_t {
        return i >= checksumAt && i < checksumAt + 4 ? 0 : image[i];
    };
    std::uint64_t sum = 0;
    // Little-endian words, an odd last byte taken with a zero high byte; folding after each word
    // keeps sum below 0x20000, e.g. 0xFFFF + 1 gives 0x0001.
    for (std::size_t i = 0; i < image.size(); i += 2) {
        sum += byteAt(i) | (i + 1 < image.size() ? byteAt(i + 1) << 8 : 0);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    // A folded sum of 0x1234 on a 0x10000-byte file gives 0x11234.
    return static_cast<std::uint32_t>(sum + image.size());
}

std::string SealImage(std::vector<std::uint8_t>& image, const SealedContents& contents) {
    const PeSealRoom place = FindSealRoom(image);
    if (!place.Problem.empty()) return place.Problem;
    if (place.Signed)
        return "it is signed already, and a seal written now would break its signature: seal the medium first, "
               "then sign Setup.exe (or give the signing command with --sign-cmd)";
    const SealRoom room = EncodeSeal(contents);
    // The room is written first, so the checksum covers the new seal bytes.
    std::copy(room.begin(), room.end(), image.begin() + static_cast<std::ptrdiff_t>(place.RoomAt));
    const std::uint32_t checksum = PeChecksum(image, place.ChecksumAt);
    WriteLittleEndian32(image.data() + place.ChecksumAt, checksum);
    return {};
}

}  // namespace vx
