// The seal's parts: SHA-256, the room's format, and the room inside a PE
// image (found, read, sealed with the checksum set again, refused when a
// signature is there).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/pe_seal.hpp"
#include "package/seal.hpp"
#include "package/sha256.hpp"
#include "support/medium_fixture.hpp"

namespace vx {
namespace {

using testing::MediumBytes;
using testing::PeProgram;

std::string Hex(const Sha256Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// The published test vectors, and lengths on both sides of the padding's
// block boundary (55, 56, 64 bytes), given whole and in uneven pieces.
TEST(Sha256, KnownDigests) {
    const struct {
        std::string Input;
        const char* Digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        Sha256 whole;
        whole.Update(c.Input.data(), c.Input.size());
        EXPECT_EQ(Hex(whole.Finish()), c.Digest) << c.Input.size() << " bytes";
        Sha256 pieces;
        for (std::size_t at = 0, step = 1; at < c.Input.size(); at += step, step = step * 3 % 97 + 1)
            pieces.Update(c.Input.data() + at, std::min(step, c.Input.size() - at));
        EXPECT_EQ(Hex(pieces.Finish()), c.Digest) << c.Input.size() << " bytes in pieces";
    }
}

SealedFile SomeFile(std::size_t i) {
    SealedFile file;
    file.Size = 0x0102030405060708ull + i;
    for (std::size_t j = 0; j < file.Digest.size(); ++j) file.Digest[j] = static_cast<std::uint8_t>(i * 40 + j);
    return file;
}

// The package's three files, Setup.bmp present and Setup16.bmp absent.
SealedContents SomeFiles() {
    SealedContents contents;
    for (std::size_t i = 0; i < contents.Package.size(); ++i) contents.Package[i] = SomeFile(i);
    contents.Splash[0] = SomeFile(3);
    return contents;
}

TEST(SealRoom, LayoutAndRoundTrip) {
    const SealRoom room = EncodeSeal(SomeFiles());
    EXPECT_EQ(std::string(room.begin(), room.begin() + 8), std::string("VXSEAL2\0", 8));
    EXPECT_EQ(room[8], 1);   // sealed
    EXPECT_EQ(room[12], 1);  // Setup.bmp present, Setup16.bmp absent
    // The data file's record: its size little-endian at 16 + 40, then its digest.
    EXPECT_EQ(room[56], 0x09);
    EXPECT_EQ(room[63], 0x01);
    EXPECT_EQ(room[64], 40);
    EXPECT_EQ(room[135], 2 * 40 + 31);
    // Setup.bmp's record follows the package's; the absent one's is zero.
    EXPECT_EQ(room[136], 0x0B);
    EXPECT_EQ(room[175], 3 * 40 + 31);
    EXPECT_TRUE(std::all_of(room.begin() + 176, room.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(DecodeSeal(EmptySealRoom()).State, SealState::Empty);

    // Each picture present or absent, the other either way.
    for (const unsigned present : {0u, 1u, 2u, 3u}) {
        SealedContents contents = SomeFiles();
        contents.Splash[0] = present & 1 ? std::optional(SomeFile(3)) : std::nullopt;
        contents.Splash[1] = present & 2 ? std::optional(SomeFile(4)) : std::nullopt;
        const SealRoom encoded = EncodeSeal(contents);
        EXPECT_EQ(encoded[12], present);
        const ReadSeal read = DecodeSeal(encoded);
        EXPECT_EQ(read.State, SealState::Sealed) << present;
        EXPECT_TRUE(read.Contents == contents) << present;
    }
    // A picture sealed as an empty file is present, not absent.
    SealedContents empty = SomeFiles();
    empty.Splash[1] = SealedFile{};
    EXPECT_TRUE(DecodeSeal(EncodeSeal(empty)).Contents == empty);
}

// A room that is not what this program wrote is never taken for an empty
// one: Setup.exe refuses every package with it.
TEST(SealRoom, AnUnknownStateOrMarkIsUnusable) {
    const struct {
        const char* Name;
        std::size_t At;
        std::uint8_t Flip;
    } edits[] = {{"mark", 0, 0x02},
                 {"mark's last byte", 7, 0x02},
                 {"the earlier mark", 6, '2'},
                 {"state", 8, 0x02},
                 {"state's high byte", 11, 0x02},
                 {"an unknown picture bit", 12, 0x04},
                 {"picture bits' high byte", 15, 0x01},
                 {"an absent picture's record", 176 + 9, 0x01}};
    for (const auto& edit : edits) {
        for (const SealRoom& original : {EmptySealRoom(), EncodeSeal(SomeFiles())}) {
            SealRoom room = original;
            room[edit.At] ^= edit.Flip;
            EXPECT_EQ(DecodeSeal(room).State, SealState::Unusable) << edit.Name;
        }
    }
    // A seal whose state alone was cleared is no empty room.
    SealRoom cleared = EncodeSeal(SomeFiles());
    cleared[8] = 0;
    EXPECT_EQ(DecodeSeal(cleared).State, SealState::Unusable);
    // A present picture's bit cleared leaves its record where an absent
    // one has none.
    SealRoom dropped = EncodeSeal(SomeFiles());
    dropped[12] = 0;
    EXPECT_EQ(DecodeSeal(dropped).State, SealState::Unusable);
}

TEST(PeSeal, FindsTheRoomAndTellsWhatIsMissing) {
    const PeSealRoom found = FindSealRoom(PeProgram());
    EXPECT_EQ(found.Problem, "");
    EXPECT_EQ(found.RoomAt, testing::kPeSealRoomAt);
    EXPECT_EQ(found.ChecksumAt, testing::kPeOptionalHeaderAt + 64);
    EXPECT_FALSE(found.Signed);
    EXPECT_TRUE(FindSealRoom(testing::SignedPeProgram()).Signed);
    EXPECT_EQ(FindSealRoom(PeProgram(2, 0x8664)).Problem, "") << "PE32+ has its directories further on";

    const std::size_t section = testing::kPeOptionalHeaderAt + 224;
    const struct {
        const char* Name;
        std::function<void(MediumBytes&)> Edit;
        const char* Problem;
    } cases[] = {
        {"no MZ", [](MediumBytes& b) { b[0] = 'X'; }, "not a Windows program"},
        {"no PE", [](MediumBytes& b) { b[0x41] = 'X'; }, "not a Windows PE program"},
        {"other section", [&](MediumBytes& b) { b[section + 3] = 'X'; }, "it has no room for a seal"},
        {"room too small", [&](MediumBytes& b) { testing::Put32(b, section + 16, 100); },
         "its seal section is too small"},
        {"room past the end", [&](MediumBytes& b) { testing::Put32(b, section + 20, 1000); },
         "its seal section is too small"},
        {"no mark", [](MediumBytes& b) { b[testing::kPeSealRoomAt] = 'v'; },
         "its seal section does not hold a seal room"},
        {"an earlier release's room", [](MediumBytes& b) { b[testing::kPeSealRoomAt + 6] = 0; },
         "its seal room is of an earlier format, which leaves the splash pictures unchecked"},
        {"sections past the end", [](MediumBytes& b) { testing::Put16(b, 0x46, 40); },
         "its PE headers are cut short"},
    };
    for (const auto& c : cases) {
        MediumBytes image = PeProgram();
        c.Edit(image);
        EXPECT_EQ(FindSealRoom(image).Problem.rfind(c.Problem, 0), 0u) << c.Name << ": " << FindSealRoom(image).Problem;
    }
    MediumBytes earlier = PeProgram();
    earlier[testing::kPeSealRoomAt + 6] = 0;
    EXPECT_TRUE(FindSealRoom(earlier).EarlierFormat);
    EXPECT_EQ(FindSealRoom(earlier).RoomAt, testing::kPeSealRoomAt);
    EXPECT_FALSE(FindSealRoom(PeProgram()).EarlierFormat);
    MediumBytes unsealable = earlier;
    EXPECT_NE(SealImage(unsealable, SomeFiles()), "") << "a seal is never written into an earlier room";
    EXPECT_EQ(unsealable, earlier);
}

// The checksum's words are summed with their carries folded back, its own
// field counting as zero, and the length added.
TEST(PeSeal, ChecksumFoldsCarriesAndSkipsItsField) {
    EXPECT_EQ(PeChecksum(MediumBytes(10, 0), 2), 10u);
    EXPECT_EQ(PeChecksum(MediumBytes(8, 0xFF), 100), 0xFFFFu + 8);
    // Four 0xFFFF words, two of them the field: 0x1FFFE folds to 0xFFFF.
    EXPECT_EQ(PeChecksum(MediumBytes(8, 0xFF), 2), 0xFFFFu + 8);
    MediumBytes odd{0x01, 0x02, 0x03};  // the last byte is a word of its own
    EXPECT_EQ(PeChecksum(odd, 100), 0x0201u + 0x03u + 3);
    // Whatever the field holds, it does not count.
    MediumBytes withField = PeProgram();
    const std::uint32_t before = PeChecksum(withField, testing::kPeOptionalHeaderAt + 64);
    testing::Put32(withField, testing::kPeOptionalHeaderAt + 64, 0xDEADBEEF);
    EXPECT_EQ(PeChecksum(withField, testing::kPeOptionalHeaderAt + 64), before);
}

TEST(PeSeal, SealingWritesTheRoomAndTheChecksumOnly) {
    const MediumBytes built = PeProgram();
    MediumBytes image = built;
    ASSERT_EQ(SealImage(image, SomeFiles()), "");
    const PeSealRoom place = FindSealRoom(image);
    EXPECT_EQ(ReadSealRoom(image, place), EncodeSeal(SomeFiles()));
    const std::size_t checksumAt = place.ChecksumAt;
    const std::uint32_t checksum =
        image[checksumAt] | image[checksumAt + 1] << 8 | image[checksumAt + 2] << 16 | image[checksumAt + 3] << 24;
    EXPECT_EQ(checksum, PeChecksum(image, checksumAt));
    EXPECT_NE(checksum, 0u);
    for (std::size_t i = 0; i < image.size(); ++i) {
        const bool room = i >= place.RoomAt && i < place.RoomAt + kSealRoomSize;
        const bool field = i >= checksumAt && i < checksumAt + 4;
        if (!room && !field) {
            EXPECT_EQ(image[i], built[i]) << "byte " << i;
        }
    }
    // Sealing again for the same files gives the same bytes.
    MediumBytes again = image;
    ASSERT_EQ(SealImage(again, SomeFiles()), "");
    EXPECT_EQ(again, image);
}

TEST(PeSeal, ASignedProgramIsRefusedUnchanged) {
    MediumBytes image = testing::SignedPeProgram();
    const MediumBytes before = image;
    const std::string problem = SealImage(image, SomeFiles());
    EXPECT_NE(problem.find("signed already"), std::string::npos) << problem;
    EXPECT_NE(problem.find("seal the medium first, then sign"), std::string::npos) << problem;
    EXPECT_EQ(image, before);
    MediumBytes roomless = PeProgram();
    roomless[testing::kPeOptionalHeaderAt + 224 + 1] = 'X';
    const MediumBytes roomlessBefore = roomless;
    EXPECT_NE(SealImage(roomless, SomeFiles()), "");
    EXPECT_EQ(roomless, roomlessBefore);
}

}  // namespace
}  // namespace vx
