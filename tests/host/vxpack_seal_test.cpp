// Sealing a medium with vxpack and reading the seal back: create seals by
// default, seal seals a medium made by hand, a signing command runs on the
// sealed file before anything takes its name, and test and list --json
// tell a matching seal from a broken one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "package/pe_seal.hpp"
#include "support/medium_fixture.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/vxpack_program.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Has;
using testing::Outcome;
using testing::ReadBytes;
using testing::Snapshot;
using testing::TempDir;
using testing::Vxpack;
using testing::WriteBytes;

// Two packs of files, so that one medium's package can be put beside the
// other's Setup.exe.
void WriteInputs(const fs::path& dir, unsigned seed) {
    fs::create_directories(dir);
    WriteBytes(dir / "setup.exe", testing::Noise(30000, seed));
    WriteBytes(dir / "readme.txt", testing::Text(5000, seed));
}

struct SealedMedium {
    TempDir Work;
    fs::path Dir = Work.Path() / "dist";
    explicit SealedMedium(unsigned seed = 1, std::vector<std::string> extra = {}) {
        WriteInputs(Work.Path() / "in", seed);
        WriteBytes(Work.Path() / "boot.exe", testing::PeProgram());
        std::vector<std::string> args = {"create", (Work.Path() / "in").string(), Dir.string(), "--title", "T ",
                                         "--setup-exe", (Work.Path() / "boot.exe").string(), "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        created = Vxpack(args);
    }
    fs::path operator/(const char* name) const { return Dir / name; }
    Outcome created;
};

std::string SealOfJson(const fs::path& dir) {
    const Outcome listed = Vxpack({"list", dir.string(), "--test", "--json", "-q"});
    const std::size_t at = listed.Out.find("\"setup_exe\": ");
    return at == std::string::npos ? listed.Out : listed.Out.substr(at, listed.Out.find('}', at) + 1 - at);
}

void FlipByte(const fs::path& path, std::size_t at) {
    Bytes bytes = ReadBytes(path);
    bytes.at(at) ^= 0x01;
    WriteBytes(path, bytes);
}

TEST(VxpackSeal, CreateSealsTheSetupExeForItsPackage) {
    SealedMedium medium;
    ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
    const Bytes sealed = ReadBytes(medium / "Setup.exe");
    const Bytes built = testing::PeProgram();
    ASSERT_EQ(sealed.size(), built.size());
    EXPECT_NE(sealed, built);
    const PeSealRoom place = FindSealRoom(sealed);
    EXPECT_EQ(DecodeSeal(ReadSealRoom(sealed, place)).State, SealState::Sealed);
    // Beyond the room and the checksum, the program is the one given.
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        const bool room = i >= place.RoomAt && i < place.RoomAt + kSealRoomSize;
        const bool field = i >= place.ChecksumAt && i < place.ChecksumAt + 4;
        if (!room && !field) {
            ASSERT_EQ(sealed[i], built[i]) << "byte " << i;
        }
    }
    const Outcome tested = Vxpack({"test", medium.Dir.string(), "--strict"});
    EXPECT_EQ(tested.Code, 0) << tested.Err;
    EXPECT_TRUE(Has(tested.Err, "Setup.exe: sealed and matching; not signed")) << tested.Err;
    EXPECT_EQ(SealOfJson(medium.Dir), "\"setup_exe\": {\"seal\": \"matching\", \"signature\": \"unsigned\", \"seal_text\": \"sealed and matching\"}");
    // The same package gives the same sealed program.
    SealedMedium again;
    EXPECT_EQ(ReadBytes(again / "Setup.exe"), sealed);
}

TEST(VxpackSeal, NoSealCopiesTheProgramAndTestWarns) {
    SealedMedium medium(1, {"--no-seal"});
    ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
    EXPECT_EQ(ReadBytes(medium / "Setup.exe"), testing::PeProgram());
    const Outcome tested = Vxpack({"test", medium.Dir.string()});
    EXPECT_EQ(tested.Code, 0) << tested.Err;
    EXPECT_TRUE(Has(tested.Err, "Setup.exe is not sealed (its seal room is empty)")) << tested.Err;
    EXPECT_EQ(Vxpack({"test", medium.Dir.string(), "--strict"}).Code, 2);
    EXPECT_EQ(SealOfJson(medium.Dir), "\"setup_exe\": {\"seal\": \"not_sealed\", \"signature\": \"unsigned\", \"seal_text\": \"not sealed\"}");
}

// Each way the files beside a sealed Setup.exe can differ from those it
// was sealed for, and the seal itself edited: test reports the seal as
// damage (exit 2) and says which file differs.
TEST(VxpackSeal, TestTellsEveryChangeFromTheSeal) {
    const struct {
        const char* Name;
        std::function<void(const SealedMedium&)> Change;
        const char* Seal;     // its code, as list --json says it
        const char* Message;  // part of test's damage
    } cases[] = {
        // The four unused bytes after the first record: the list still
        // reads as sound, only the seal sees it.
        {"list byte", [](const SealedMedium& m) { FlipByte(m / "_SETUP.LST", 90); }, "not_matching",
         "differs from the seal: _SETUP.LST (content)"},
        {"data byte", [](const SealedMedium& m) { FlipByte(m / "_SETUP.z", 100); }, "not_matching",
         "_SETUP.z (content)"},
        // Outside the title field: the package reads as before.
        {"library byte", [](const SealedMedium& m) { FlipByte(m / "_SETUP.LIB", 0); }, "not_matching",
         "_SETUP.LIB (content)"},
        {"library grown",
         [](const SealedMedium& m) {
             Bytes b = ReadBytes(m / "_SETUP.LIB");
             b.push_back(0);
             WriteBytes(m / "_SETUP.LIB", b);
         },
         "not_matching", "_SETUP.LIB (size 557, sealed 556)"},
        {"data cut short", [](const SealedMedium& m) { fs::resize_file(m / "_SETUP.z", fs::file_size(m / "_SETUP.z") - 1); },
         "not_matching", "_SETUP.z (size "},
        {"another medium's package",
         [](const SealedMedium& m) {
             SealedMedium other(2);
             for (const char* name : {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"})
                 fs::copy_file(other / name, m / name, fs::copy_options::overwrite_existing);
         },
         "not_matching", "_SETUP.LST (content), _SETUP.z ("},
        {"a digest in the seal",
         [](const SealedMedium& m) { FlipByte(m / "Setup.exe", testing::kPeSealRoomAt + 16 + 8 + 5); },
         "not_matching", "_SETUP.LST (content)"},
        {"a size in the seal", [](const SealedMedium& m) { FlipByte(m / "Setup.exe", testing::kPeSealRoomAt + 96); },
         "not_matching", "_SETUP.LIB (size 556, sealed "},
        {"the seal's state", [](const SealedMedium& m) { FlipByte(m / "Setup.exe", testing::kPeSealRoomAt + 8); },
         "unusable", "Setup.exe refuses every package"},
    };
    for (const auto& c : cases) {
        SealedMedium medium;
        ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
        c.Change(medium);
        const Outcome tested = Vxpack({"test", medium.Dir.string()});
        EXPECT_EQ(tested.Code, 2) << c.Name << "\n" << tested.Err;
        EXPECT_TRUE(Has(tested.Err, c.Message)) << c.Name << "\n" << tested.Err;
        EXPECT_TRUE(SealOfJson(medium.Dir).starts_with(std::string("\"setup_exe\": {\"seal\": \"") + c.Seal +
                                                        "\", \"signature\": \"unsigned\""))
            << c.Name;
    }
}

TEST(VxpackSeal, SealBindsAMediumMadeByHand) {
    SealedMedium medium(1, {"--no-seal"});
    ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
    // Spelt otherwise, as a hand-made medium may be: sealed under its own name.
    fs::rename(medium / "Setup.exe", medium / "SETUP.EXE");
    const Outcome sealed = Vxpack({"seal", medium.Dir.string()});
    ASSERT_EQ(sealed.Code, 0) << sealed.Err;
    EXPECT_TRUE(Has(sealed.Err, "sealed SETUP.EXE for this package")) << sealed.Err;
    const auto files = Snapshot(medium.Dir);
    ASSERT_EQ(files.count("SETUP.EXE"), 1u);
    EXPECT_EQ(files.size(), 4u) << "no temporary file is left";
    SealedMedium made;  // the same package sealed by create
    EXPECT_EQ(files.at("SETUP.EXE"), ReadBytes(made / "Setup.exe"));
    EXPECT_EQ(Vxpack({"test", medium.Dir.string(), "--strict"}).Code, 0);
}

TEST(VxpackSeal, RefusalsLeaveTheMediumAsItWas) {
    const struct {
        const char* Name;
        std::function<void(const SealedMedium&)> Arrange;
        std::vector<std::string> Options;
        const char* Message;
    } cases[] = {
        {"signed already", [](const SealedMedium& m) { WriteBytes(m / "Setup.exe", testing::SignedPeProgram()); }, {},
         "it is signed already, and a seal written now would break its signature: seal the medium first, then sign"},
        {"no room",
         [](const SealedMedium& m) {
             Bytes b = testing::PeProgram();
             b[testing::kPeOptionalHeaderAt + 224 + 2] = 'y';
             WriteBytes(m / "Setup.exe", b);
         },
         {}, "it has no room for a seal"},
        {"no Setup.exe", [](const SealedMedium& m) { fs::remove(m / "Setup.exe"); }, {}, "holds no Setup.exe to seal"},
        {"signing fails", [](const SealedMedium&) {}, {"--sign-cmd", "echo signer says no >&2; exit 7"},
         "the signing command failed (exit status 7); the medium is unchanged"},
        {"signing breaks the seal", [](const SealedMedium&) {},
         {"--sign-cmd", "printf 'zzzzzzzz' | dd of={} bs=1 seek=512 conv=notrunc 2>/dev/null"},
         "the signing command left no Setup.exe with the seal just written"},
    };
    for (const auto& c : cases) {
        SealedMedium medium(1, {"--no-seal"});
        ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
        c.Arrange(medium);
        const auto before = Snapshot(medium.Dir);
        std::vector<std::string> args = {"seal", medium.Dir.string()};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const Outcome sealed = Vxpack(args);
        EXPECT_EQ(sealed.Code, 1) << c.Name << "\n" << sealed.Err;
        EXPECT_TRUE(Has(sealed.Err, c.Message)) << c.Name << "\n" << sealed.Err;
        EXPECT_EQ(Snapshot(medium.Dir), before) << c.Name;
    }
    // The signer's own words reach the user.
    SealedMedium medium(1, {"--no-seal"});
    EXPECT_TRUE(Has(Vxpack({"seal", medium.Dir.string(), "--sign-cmd", "echo signer says no >&2; exit 7"}).Err,
                    "signer says no"));
}

TEST(VxpackSeal, CreateRefusesASignedProgramBeforeWritingAnything) {
    TempDir work;
    WriteInputs(work.Path() / "in", 1);
    WriteBytes(work.Path() / "boot.exe", testing::SignedPeProgram());
    const Outcome refused = Vxpack({"create", (work.Path() / "in").string(), (work.Path() / "dist").string(),
                                    "--title", "T ", "--setup-exe", (work.Path() / "boot.exe").string()});
    EXPECT_EQ(refused.Code, 1);
    EXPECT_TRUE(Has(refused.Err, "it is signed already")) << refused.Err;
    EXPECT_FALSE(fs::exists(work.Path() / "dist"));
    const Outcome copied = Vxpack({"create", (work.Path() / "in").string(), (work.Path() / "dist").string(),
                                   "--title", "T ", "--setup-exe", (work.Path() / "boot.exe").string(), "--no-seal"});
    EXPECT_EQ(copied.Code, 0) << copied.Err;
    EXPECT_EQ(ReadBytes(work.Path() / "dist" / "Setup.exe"), testing::SignedPeProgram());
    EXPECT_EQ(SealOfJson(work.Path() / "dist"), "\"setup_exe\": {\"seal\": \"not_sealed\", \"signature\": \"certificate_table\", \"seal_text\": \"not sealed\"}");
}

// The command sees the sealed file under its staged name, quoted for the
// shell whatever the folder is called, and what it leaves there is what
// takes the name.
TEST(VxpackSeal, SignCommandWorksOnTheStagedFile) {
    TempDir work;
    const fs::path in = work.Path() / "in";
    const fs::path dist = work.Path() / "it's a $(medium)";
    WriteInputs(in, 1);
    WriteBytes(work.Path() / "boot.exe", testing::PeProgram());
    const std::string seen = (work.Path() / "seen").string();
    const Outcome created = Vxpack({"create", in.string(), dist.string(), "--title", "T ", "--setup-exe",
                                    (work.Path() / "boot.exe").string(), "--sign-cmd",
                                    "cp {} '" + seen + "' && printf SIGNED >> {}"});
    ASSERT_EQ(created.Code, 0) << created.Err;
    const Bytes signedCopy = ReadBytes(dist / "Setup.exe");
    Bytes expected = ReadBytes(seen);
    EXPECT_EQ(DecodeSeal(ReadSealRoom(expected, FindSealRoom(expected))).State, SealState::Sealed);
    for (const char c : std::string("SIGNED")) expected.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(signedCopy, expected);
    for (const auto& [name, bytes] : Snapshot(dist)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    EXPECT_EQ(Vxpack({"create", in.string(), dist.string(), "--title", "T ", "--sign-cmd", "true"}).Code, 1)
        << "--sign-cmd without --setup-exe";
}

}  // namespace
}  // namespace vx
