// Sealing a medium with vxpack and reading the seal back: create seals by
// default, seal seals a medium made by hand, a signing command runs on the
// sealed file before anything takes its name, and test and list --json
// tell a matching seal from a broken one.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "package/pe_seal.hpp"
#include "support/medium_fixture.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_signer.hpp"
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
using testing::Signer;
using testing::Vxpack;
using testing::WriteBytes;

// Two packs of files, so that one medium's package can be put beside the
// other's Setup.exe.
void WriteInputs(const fs::path& dir, unsigned seed) {
    fs::create_directories(dir);
    WriteBytes(dir / "setup.exe", testing::Noise(30000, seed));
    WriteBytes(dir / "readme.txt", testing::Text(5000, seed));
}

// A medium with its splash picture (Setup.bmp; no Setup16.bmp).
struct SealedMedium {
    TempDir Work;
    fs::path Dir = Work.Path() / "dist";
    explicit SealedMedium(unsigned seed = 1, std::vector<std::string> extra = {}) {
        WriteInputs(Work.Path() / "in", seed);
        WriteBytes(Work.Path() / "boot.exe", testing::PeProgram());
        WriteBytes(Work.Path() / "splash.bmp", testing::Bitmap(40, 30));
        std::vector<std::string> args = {"create", (Work.Path() / "in").string(), Dir.string(), "--title", "T ",
                                         "--setup-exe", (Work.Path() / "boot.exe").string(), "--splash",
                                         (Work.Path() / "splash.bmp").string(), "-q"};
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
    const ReadSeal seal = DecodeSeal(ReadSealRoom(sealed, place));
    EXPECT_EQ(seal.State, SealState::Sealed);
    // The picture given is sealed as present, the other as absent.
    const Bytes picture = testing::Bitmap(40, 30);
    ASSERT_TRUE(seal.Contents.Splash[0].has_value());
    EXPECT_EQ(seal.Contents.Splash[0]->Size, picture.size());
    EXPECT_FALSE(seal.Contents.Splash[1].has_value());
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
    EXPECT_EQ(SealOfJson(medium.Dir), "\"setup_exe\": {\"seal\": \"matching\", \"signature\": \"unsigned\", \"verified\": null, "
              "\"seal_text\": \"sealed and matching\"}");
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
    EXPECT_EQ(SealOfJson(medium.Dir), "\"setup_exe\": {\"seal\": \"not_sealed\", \"signature\": \"unsigned\", \"verified\": null, "
              "\"seal_text\": \"not sealed\"}");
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
        // The splash pictures are part of what is sealed.
        {"splash changed", [](const SealedMedium& m) { FlipByte(m / "Setup.bmp", 60); }, "not_matching",
         "differs from the seal: Setup.bmp (content)"},
        {"splash replaced by a larger one",
         [](const SealedMedium& m) { WriteBytes(m / "Setup.bmp", testing::Bitmap(50, 30)); }, "not_matching",
         "Setup.bmp (size "},
        {"splash removed", [](const SealedMedium& m) { fs::remove(m / "Setup.bmp"); }, "not_matching",
         "differs from the seal: Setup.bmp (missing)"},
        {"low-colour splash added",
         [](const SealedMedium& m) { WriteBytes(m / "Setup16.bmp", testing::Bitmap(40, 30, 4)); },
         "not_matching", "differs from the seal: Setup16.bmp (added)"},
        {"splash and package changed",
         [](const SealedMedium& m) {
             FlipByte(m / "_SETUP.LST", 90);
             fs::remove(m / "Setup.bmp");
         },
         "not_matching", "_SETUP.LST (content), Setup.bmp (missing)"},
        // Sealed by an earlier release, whose seal leaves the pictures
        // unchecked: no longer counted as a seal of the medium.
        {"an earlier format's seal",
         [](const SealedMedium& m) {
             Bytes b = ReadBytes(m / "Setup.exe");
             b.at(testing::kPeSealRoomAt + 6) = 0;  // the earlier mark; the state still says sealed
             WriteBytes(m / "Setup.exe", b);
         },
         "earlier_format", "sealed in an earlier format, which leaves the splash pictures unchecked"},
    };
    for (const auto& c : cases) {
        SealedMedium medium;
        ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
        c.Change(medium);
        const Outcome tested = Vxpack({"test", medium.Dir.string()});
        EXPECT_EQ(tested.Code, 2) << c.Name << "\n" << tested.Err;
        EXPECT_TRUE(Has(tested.Err, c.Message)) << c.Name << "\n" << tested.Err;
        EXPECT_TRUE(SealOfJson(medium.Dir).starts_with(std::string("\"setup_exe\": {\"seal\": \"") + c.Seal +
                                                        "\", \"signature\": \"unsigned\", \"verified\": null"))
            << c.Name;
    }
}

// Scripts learn from test --json what broke the seal: the files and
// pictures that differ, or a seal of the earlier format.
TEST(VxpackSeal, TestJsonSaysWhatBrokeTheSeal) {
    const struct {
        const char* Name;
        std::function<void(const SealedMedium&)> Change;
        const char* Finding;
    } cases[] = {
        {"package and picture changed",
         [](const SealedMedium& m) {
             FlipByte(m / "_SETUP.LST", 90);
             fs::remove(m / "Setup.bmp");
         },
         "{\"code\": \"seal_not_matching\", \"differing\": [\"_SETUP.LST\", \"Setup.bmp\"], \"text\": "},
        {"low-colour picture added",
         [](const SealedMedium& m) { WriteBytes(m / "Setup16.bmp", testing::Bitmap(40, 30, 4)); },
         "{\"code\": \"seal_not_matching\", \"differing\": [\"Setup16.bmp\"], \"text\": "},
        {"earlier format",
         [](const SealedMedium& m) {
             Bytes b = ReadBytes(m / "Setup.exe");
             b.at(testing::kPeSealRoomAt + 6) = 0;
             WriteBytes(m / "Setup.exe", b);
         },
         "{\"code\": \"seal_earlier_format\", \"text\": "},
    };
    for (const auto& c : cases) {
        SealedMedium medium;
        ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
        c.Change(medium);
        const Outcome tested = Vxpack({"test", medium.Dir.string(), "--json"});
        EXPECT_EQ(tested.Code, 2) << c.Name << "\n" << tested.Err;
        EXPECT_TRUE(Has(tested.Out, c.Finding)) << c.Name << "\n" << tested.Out;
    }
}

TEST(VxpackSeal, SealBindsAMediumMadeByHand) {
    SealedMedium medium(1, {"--no-seal"});
    ASSERT_EQ(medium.created.Code, 0) << medium.created.Err;
    // Spelt otherwise, as a hand-made medium may be: sealed under its own name.
    fs::rename(medium / "Setup.exe", medium / "SETUP.EXE");
    fs::rename(medium / "Setup.bmp", medium / "setup.BMP");
    const Outcome sealed = Vxpack({"seal", medium.Dir.string()});
    ASSERT_EQ(sealed.Code, 0) << sealed.Err;
    EXPECT_TRUE(Has(sealed.Err, "sealed SETUP.EXE for this package")) << sealed.Err;
    const auto files = Snapshot(medium.Dir);
    ASSERT_EQ(files.count("SETUP.EXE"), 1u);
    EXPECT_EQ(files.size(), 5u) << "no temporary file is left";
    SealedMedium made;  // the same medium sealed by create
    EXPECT_EQ(files.at("SETUP.EXE"), ReadBytes(made / "Setup.exe"));
    EXPECT_EQ(Vxpack({"test", medium.Dir.string(), "--strict"}).Code, 0);

    // A picture added after sealing breaks the seal; sealing again takes it in.
    WriteBytes(medium / "Setup16.bmp", testing::Bitmap(40, 30, 4));
    EXPECT_EQ(Vxpack({"test", medium.Dir.string()}).Code, 2);
    ASSERT_EQ(Vxpack({"seal", medium.Dir.string()}).Code, 0);
    EXPECT_EQ(Vxpack({"test", medium.Dir.string(), "--strict"}).Code, 0);
    const Bytes resealed = ReadBytes(medium / "SETUP.EXE");
    EXPECT_TRUE(DecodeSeal(ReadSealRoom(resealed, FindSealRoom(resealed))).Contents.Splash[1].has_value());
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
        {"an earlier release's Setup.exe",
         [](const SealedMedium& m) {
             Bytes b = testing::PeProgram();
             b[testing::kPeSealRoomAt + 6] = 0;
             WriteBytes(m / "Setup.exe", b);
         },
         {}, "its seal room is of an earlier format"},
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
    EXPECT_EQ(SealOfJson(work.Path() / "dist"), "\"setup_exe\": {\"seal\": \"not_sealed\", \"signature\": \"unreadable\", \"verified\": null, "
              "\"seal_text\": \"not sealed\"}");
}

// A second create into a medium that holds a Setup.exe, without
// --setup-exe: the Setup.exe that ends up there always matches the new
// package, or the run says why it does not (--no-seal) or refuses.
TEST(VxpackSeal, CreateAgainKeepsSetupExeMatchingItsPackage) {
    const struct {
        const char* Name;
        bool SignedFirst;
        std::vector<std::string> Again;  // the second create's options
        int Code;
        const char* Seal;  // afterwards, as list --json says; nullptr: no Setup.exe
        const char* Said;
        const char* Refusal;  // its code in create --json, or nullptr
    } cases[] = {
        {"unsigned kept", false, {}, 0, "matching", "Setup.exe: the one the folder held, sealed for this package", nullptr},
        {"signed kept", true, {}, 1, "not_sealed", "give the unsigned Setup.exe with --setup-exe and sign it with --sign-cmd",
         "kept_setup_exe_signed"},
        {"given", false, {"--setup-exe", "BOOT"}, 0, "matching", "sealed for this package", nullptr},
        {"no seal", false, {"--no-seal"}, 0, "not_matching", "kept as it was, not sealed for this package (--no-seal)",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir work;
        const fs::path boot = work.Path() / "boot.exe";
        const fs::path dist = work.Path() / "dist";
        WriteInputs(work.Path() / "in1", 1);
        WriteInputs(work.Path() / "in2", 2);
        WriteBytes(boot, c.SignedFirst ? Signer().Sign(testing::PeProgram()) : testing::PeProgram());
        std::vector<std::string> first = {"create", (work.Path() / "in1").string(), dist.string(), "--title", "T ",
                                          "--setup-exe", boot.string()};
        if (c.SignedFirst) first.push_back("--no-seal");
        ASSERT_EQ(Vxpack(first).Code, 0);
        const auto before = Snapshot(dist);
        std::vector<std::string> again = {"create", (work.Path() / "in2").string(), dist.string(), "--title", "T "};
        for (const std::string& option : c.Again) again.push_back(option == "BOOT" ? boot.string() : option);
        const Outcome outcome = Vxpack(again);
        EXPECT_EQ(outcome.Code, c.Code) << outcome.Err;
        EXPECT_TRUE(Has(outcome.Err, c.Said)) << outcome.Err;
        if (c.Code != 0) {
            EXPECT_EQ(Snapshot(dist), before) << "a refused run changed the medium";
        }
        if (c.Refusal) {
            again.push_back("--json");
            const Outcome json = Vxpack(again);
            EXPECT_TRUE(Has(json.Out, std::string("{\"code\": \"") + c.Refusal + "\", \"path\": ")) << json.Out;
        }
        EXPECT_TRUE(Has(SealOfJson(dist), std::string("\"seal\": \"") + c.Seal + "\"")) << SealOfJson(dist);
    }
}

// Without --setup-exe and with none in the folder, create puts in the
// Setup.exe that ships with vxpack, found beside the program: in an
// installed tree and in the build tree; where there is none it warns.
TEST(VxpackSeal, CreateTakesTheSetupExeShippedWithVxpack) {
    const struct {
        const char* Program;  // where vxpack lies, under the work folder
        const char* Shipped;  // where its Setup.exe lies; nullptr: nowhere
    } layouts[] = {
        {"usr/bin/vxpack", "usr/share/vxpack/Setup.exe"},
        {"build/host/vxpack", "build/win32/Setup.exe"},
        {"download/vxpack", "download/Setup.exe"},
        {"elsewhere/vxpack", nullptr},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.Program);
        TempDir work;
        const fs::path program = work.Path() / layout.Program;
        fs::create_directories(program.parent_path());
        fs::copy_file(VXPACK_PROGRAM, program);
        if (layout.Shipped) {
            fs::create_directories((work.Path() / layout.Shipped).parent_path());
            WriteBytes(work.Path() / layout.Shipped, testing::PeProgram());
        }
        WriteInputs(work.Path() / "in", 1);
        const fs::path dist = work.Path() / "dist";
        const std::vector<std::string> args = {"create", (work.Path() / "in").string(), dist.string(), "--title", "T "};
        const Outcome created = testing::Running(args, program.string()).Finish();
        ASSERT_EQ(created.Code, 0) << created.Err;
        if (layout.Shipped) {
            EXPECT_TRUE(Has(created.Err, "the one shipped with vxpack")) << created.Err;
            EXPECT_TRUE(Has(SealOfJson(dist), "\"seal\": \"matching\"")) << SealOfJson(dist);
        } else {
            EXPECT_TRUE(Has(created.Err, "none ships with this vxpack")) << created.Err;
            EXPECT_FALSE(fs::exists(dist / "Setup.exe"));
        }
        std::vector<std::string> without = args;
        without[2] = (work.Path() / "bare").string();
        without.push_back("--no-setup-exe");
        const Outcome bare = testing::Running(without, program.string()).Finish();
        EXPECT_EQ(bare.Code, 0) << bare.Err;
        EXPECT_FALSE(fs::exists(work.Path() / "bare" / "Setup.exe"));
        EXPECT_FALSE(Has(bare.Err, "Setup.exe")) << bare.Err;
    }
}

// The command sees the sealed file, quoted for the shell whatever the
// folders are called, and what it leaves there is what takes the name; a
// Setup.exe so signed is not sealed again by a later create, but refused.
TEST(VxpackSeal, SignCommandWorksOnTheSealedFile) {
    TempDir work;
    const fs::path in = work.Path() / "in";
    const fs::path dist = work.Path() / "it's a $(medium)";
    WriteInputs(in, 1);
    WriteBytes(work.Path() / "boot.exe", testing::PeProgram());
    const std::string seen = (work.Path() / "seen").string();
    const Outcome created =
        Vxpack({"create", in.string(), dist.string(), "--title", "T ", "--setup-exe",
                (work.Path() / "boot.exe").string(), "--sign-cmd",
                "cp {} '" + seen + "' && " + Signer().Command("{}", "{}.signed") + " && mv {}.signed {}"});
    ASSERT_EQ(created.Code, 0) << created.Err;
    const Bytes sealed = ReadBytes(seen);
    EXPECT_EQ(DecodeSeal(ReadSealRoom(sealed, FindSealRoom(sealed))).State, SealState::Sealed);
    const Bytes signedCopy = ReadBytes(dist / "Setup.exe");
    EXPECT_GT(signedCopy.size(), sealed.size());
    EXPECT_TRUE(std::equal(sealed.begin() + 0x200, sealed.end(), signedCopy.begin() + 0x200))
        << "beyond the headers, the signed program is the sealed one";
    for (const auto& [name, bytes] : Snapshot(dist)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    const Outcome again = Vxpack({"create", in.string(), dist.string(), "--title", "T ", "--sign-cmd", "true"});
    EXPECT_EQ(again.Code, 1) << again.Err;
    EXPECT_TRUE(Has(again.Err, "is signed")) << again.Err;
}

}  // namespace
}  // namespace vx
