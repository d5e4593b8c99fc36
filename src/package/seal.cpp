/*
 * Packs SealedContents into a room and reads one back, with one 40-byte record per file at offset
 * 16 plus 40 per index. DecodeSeal accepts a room as Empty or Sealed only when every field keeps
 * the layout's rules, and reports anything else as Unusable. DigestOfOpenFile produces the
 * SealedFile values that go into a seal.
 */
#include "package/seal.hpp"

#include <algorithm>
#include <vector>

#include "package/little_endian.hpp"

namespace vx {
namespace {

constexpr std::size_t kStateAt = 8;
constexpr std::size_t kSplashBitsAt = 12;
constexpr std::size_t kFilesAt = 16;
constexpr std::size_t kFileRecordSize = 40;

// The size as 8 little-endian bytes, then the 32-byte digest: 40 bytes in all.
void WriteRecord(std::uint8_t* record, const SealedFile& file) {
    WriteLittleEndian(record, file.Size, 8);
    std::copy(file.Digest.begin(), file.Digest.end(), record + 8);
}

SealedFile ReadRecord(const std::uint8_t* record) {
    SealedFile file;
    file.Size = ReadLittleEndian(record, 8);
    std::copy(record + 8, record + kFileRecordSize, file.Digest.begin());
    return file;
}

}  // namespace

SealRoom EmptySealRoom() {
    SealRoom room{};
    std::copy(kSealMark.begin(), kSealMark.end(), room.begin());
    return room;
}

SealRoom EncodeSeal(const SealedContents& contents) {
    SealRoom room = EmptySealRoom();
    WriteLittleEndian(room.data() + kStateAt, 1, 4);
    for (std::size_t i = 0; i < contents.Package.size(); ++i)
        WriteRecord(room.data() + kFilesAt + i * kFileRecordSize, contents.Package[i]);
    std::uint64_t present = 0;
    for (std::size_t i = 0; i < contents.Splash.size(); ++i) {
        if (!contents.Splash[i]) continue;
        // Splash i sets bit i and fills record 3 + i, at 16 + 40 x 3 = 136 for i = 0; an absent
        // picture leaves its record zero.
        present |= 1u << i;
        WriteRecord(room.data() + kFilesAt + (3 + i) * kFileRecordSize, *contents.Splash[i]);
    }
    WriteLittleEndian(room.data() + kSplashBitsAt, present, 4);
    return room;
}

ReadSeal DecodeSeal(const SealRoom& room) {
    ReadSeal seal;  // unusable until shown otherwise
    const auto zero = [&](std::size_t from, std::size_t to) {
        return std::all_of(room.begin() + from, room.begin() + to, [](std::uint8_t byte) { return byte == 0; });
    };
    const std::uint64_t state = ReadLittleEndian(room.data() + kStateAt, 4);
    const std::uint64_t present = ReadLittleEndian(room.data() + kSplashBitsAt, 4);
    // Any state but 0 or 1, or any bit beyond the two, leaves the room Unusable.
    if (!std::equal(kSealMark.begin(), kSealMark.end(), room.begin()) || state > 1 || present > 3) return seal;
    if (state == 0) {
        // Empty means empty: a room whose state alone was cleared is not
        // taken for one that never held a seal.
        if (zero(kSplashBitsAt, room.size())) seal.State = SealState::Empty;
        return seal;
    }
    // seal.Contents may be partly filled when an Unusable result returns from this loop.
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t at = kFilesAt + i * kFileRecordSize;
        const SealedFile file = ReadRecord(room.data() + at);
        if (i < 3) {
            seal.Contents.Package[i] = file;
        } else if (present >> (i - 3) & 1) {
            seal.Contents.Splash[i - 3] = file;
        } else if (!zero(at, at + kFileRecordSize)) {
            return seal;  // an absent picture with a record: a room someone edited
        }
    }
    seal.State = SealState::Sealed;
    return seal;
}

SealedFile DigestOfOpenFile(File& file) {
    file.Seek(0);
    Sha256 hash;
    SealedFile sealed;
    std::vector<std::uint8_t> buffer(64 * 1024);
    // Reads 64 KiB at a time until ReadSome yields 0; Size counts exactly the bytes hashed.
    while (const std::size_t n = file.ReadSome(buffer.data(), buffer.size())) {
        hash.Update(buffer.data(), n);
        sealed.Size += n;
    }
    sealed.Digest = hash.Finish();
    file.Seek(0);
    return sealed;
}

}  // namespace vx
