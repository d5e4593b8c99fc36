#include "package/seal.hpp"

#include <algorithm>
#include <vector>

#include "package/little_endian.hpp"

namespace vx {
namespace {

constexpr std::size_t kStateAt = 8;
constexpr std::size_t kFilesAt = 16;
constexpr std::size_t kFileRecordSize = 40;

}  // namespace

SealRoom EmptySealRoom() {
    SealRoom room{};
    std::copy(kSealMark.begin(), kSealMark.end(), room.begin());
    return room;
}

SealRoom EncodeSeal(const SealedPackage& files) {
    SealRoom room = EmptySealRoom();
    WriteLittleEndian(room.data() + kStateAt, 1, 4);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::uint8_t* record = room.data() + kFilesAt + i * kFileRecordSize;
        WriteLittleEndian(record, files[i].Size, 8);
        std::copy(files[i].Digest.begin(), files[i].Digest.end(), record + 8);
    }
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
    for (std::size_t i = 0; i < seal.Files.size(); ++i) {
        const std::uint8_t* record = room.data() + kFilesAt + i * kFileRecordSize;
        seal.Files[i].Size = ReadLittleEndian(record, 8);
        std::copy(record + 8, record + kFileRecordSize, seal.Files[i].Digest.begin());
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
