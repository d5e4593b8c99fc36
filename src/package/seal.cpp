#include "package/seal.hpp"

#include <algorithm>
#include <vector>

#include "package/little_endian.hpp"

namespace vx {
namespace {

constexpr std::size_t kStateAt = 8;
constexpr std::size_t kSplashBitsAt = 12;
constexpr std::size_t kFilesAt = 16;
constexpr std::size_t kSplashAt = 136;
constexpr std::size_t kFileRecordSize = 40;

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
        present |= 1u << i;
        WriteRecord(room.data() + kSplashAt + i * kFileRecordSize, *contents.Splash[i]);
    }
    WriteLittleEndian(room.data() + kSplashBitsAt, present, 4);
    return room;
}

ReadSeal DecodeSeal(const SealRoom& room) {
    ReadSeal seal;
    if (!std::equal(kSealMark.begin(), kSealMark.end(), room.begin())) return seal;
    switch (ReadLittleEndian(room.data() + kStateAt, 4)) {
    case 0:
        // Empty means empty: a room whose state alone was cleared is not
        // taken for one that never held a seal.
        if (std::any_of(room.begin() + 12, room.end(), [](std::uint8_t byte) { return byte != 0; })) return seal;
        seal.State = SealState::Empty;
        return seal;
    case 1:
        seal.State = SealState::Sealed;
        break;
    default:
        return seal;
    }
    const std::uint64_t present = ReadLittleEndian(room.data() + kSplashBitsAt, 4);
    if (present > 3) {
        seal.State = SealState::Unusable;
        return seal;
    }
    for (std::size_t i = 0; i < seal.Contents.Package.size(); ++i)
        seal.Contents.Package[i] = ReadRecord(room.data() + kFilesAt + i * kFileRecordSize);
    for (std::size_t i = 0; i < seal.Contents.Splash.size(); ++i) {
        const std::uint8_t* record = room.data() + kSplashAt + i * kFileRecordSize;
        if (present & (1u << i)) {
            seal.Contents.Splash[i] = ReadRecord(record);
        } else if (std::any_of(record, record + kFileRecordSize, [](std::uint8_t byte) { return byte != 0; })) {
            // An absent picture with a record is a room someone edited.
            seal.State = SealState::Unusable;
            return seal;
        }
    }
    return seal;
}

SealedFile DigestOfOpenFile(File& file) {
    file.Seek(0);
    Sha256 hash;
    SealedFile sealed;
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (const std::size_t n = file.ReadSome(buffer.data(), buffer.size())) {
        hash.Update(buffer.data(), n);
        sealed.Size += n;
    }
    sealed.Digest = hash.Finish();
    file.Seek(0);
    return sealed;
}

}  // namespace vx
