// The vxpack program as a user runs it: round trips, refusals, the audit
// of damaged media, interruption, exit codes and messages.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "package/seal.hpp"
#include "support/medium_fixture.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/vxpack_program.hpp"
#include "vxpack/command_line.hpp"
#include "vxpack/pack_streams.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::Has;
using testing::Outcome;
using testing::ReadBytes;
using testing::ReadText;
using testing::Running;
using testing::Snapshot;
using testing::TempDir;
using testing::Utf8;
using testing::Vxpack;
using testing::WriteBytes;

// A folder of files to pack: a Chinese name, an empty file, sizes on the
// inflater's buffer boundaries, the second stage.
struct Inputs {
    TempDir Dir;
    Inputs() {
        WriteBytes(Dir.Path() / "setup.exe", testing::Noise(70000));
        WriteBytes(Dir.Path() / Utf8(u8"中文说明.txt"), testing::Text(5000));
        WriteBytes(Dir.Path() / "empty", {});
        WriteBytes(Dir.Path() / "block", testing::Text(2 * 16384));
        WriteBytes(Dir.Path() / "noise", testing::Noise(16384));
    }
};

// create, test, list and extract over the same files, ending with an extracted folder equal to the
// input.
TEST(VxpackCli, CreateTestListExtractRoundTrip) {
    Inputs inputs;
    TempDir work;
    const std::string pkg = (work.Path() / "pkg").string();
    const std::string out = (work.Path() / "out").string();
    WriteBytes(work.Path() / "boot.exe", testing::PeProgram());
    WriteBytes(work.Path() / "splash.bmp", testing::Bitmap(427, 273));
    WriteBytes(work.Path() / "splash16.bmp", testing::Bitmap(427, 273, 8));
    // The title is Chinese, the bootstrapper is a small PE program, and both splash depths are
    // given.
    Outcome created = Vxpack({"create", inputs.Dir.Path().string(), pkg, "--title", Utf8(u8"示例安装"), "--setup-exe",
                              (work.Path() / "boot.exe").string(), "--splash", (work.Path() / "splash.bmp").string(),
                              "--splash16", (work.Path() / "splash16.bmp").string()});
    ASSERT_EQ(created.Code, 0) << created.Err;
    // The title and names are stored in code page 936.
    const Bytes library = ReadBytes(work.Path() / "pkg" / "_SETUP.LIB");
    // Eight bytes at this offset of the library: the four-character title at two bytes per
    // character in code page 936.
    EXPECT_EQ(std::string(library.begin() + 296, library.begin() + 304), "\xCA\xBE\xC0\xFD\xB0\xB2\xD7\xB0");
    // The bootstrapper given, sealed for the package: its room filled and
    // its checksum set, every other byte as it was.
    Bytes sealed = ReadBytes(work.Path() / "pkg" / "Setup.exe");
    ASSERT_EQ(sealed.size(), testing::PeProgram().size());
    EXPECT_EQ(sealed[testing::kPeSealRoomAt + 8], 1) << "sealed";
    std::fill_n(sealed.begin() + testing::kPeSealRoomAt + 8, kSealRoomSize - 8, 0);
    std::fill_n(sealed.begin() + testing::kPeOptionalHeaderAt + 64, 4, 0);
    EXPECT_EQ(sealed, testing::PeProgram());
    EXPECT_EQ(ReadBytes(work.Path() / "pkg" / "Setup.bmp"), testing::Bitmap(427, 273));
    EXPECT_EQ(ReadBytes(work.Path() / "pkg" / "Setup16.bmp"), testing::Bitmap(427, 273, 8));
    // Nothing but the medium's own files: the temporary ones are gone.
    EXPECT_EQ(Snapshot(pkg).size(), 6u);

    // --strict turns any warning into damage, so exit 0 here also proves there were no warnings.
    const Outcome tested = Vxpack({"test", pkg, "--strict"});
    EXPECT_EQ(tested.Code, 0) << tested.Err;
    EXPECT_FALSE(Has(tested.Err, "warning")) << tested.Err;
    const Outcome listed = Vxpack({"list", pkg, "--test", "--json"});
    ASSERT_EQ(listed.Code, 0) << listed.Err;
    EXPECT_TRUE(Has(listed.Out, Utf8(u8"\"title\": \"示例安装\""))) << listed.Out;
    EXPECT_TRUE(Has(listed.Out, Utf8(u8"{\"name\": \"中文说明.txt\", \"compressed\": "))) << listed.Out;
    // 32768 is the "block" file, 2 x 16384 bytes.
    EXPECT_TRUE(Has(listed.Out, "\"expanded\": 32768")) << listed.Out;
    // The checksum is named and written as in the text listing.
    const std::string emptyChecksum = "\"adler32\": \"00000001\", \"status\": \"ok\"";
    EXPECT_TRUE(Has(listed.Out, emptyChecksum)) << listed.Out;
    EXPECT_TRUE(Has(Vxpack({"list", pkg}).Out, "00000001  empty")) << Vxpack({"list", pkg}).Out;

    const Outcome extracted = Vxpack({"extract", pkg, "-d", out, "-v"});
    ASSERT_EQ(extracted.Code, 0) << extracted.Err;
    EXPECT_TRUE(Has(extracted.Out, "noise\n")) << extracted.Out;  // -v names each file
    // Every file comes back with its name and bytes, the Chinese name and the empty file included.
    EXPECT_EQ(Snapshot(inputs.Dir.Path()), Snapshot(out));

    // Never overwrites unless asked.
    const Outcome again = Vxpack({"extract", pkg, "-d", out});
    // Without --overwrite, a second extract over existing files is refused input, exit 1.
    EXPECT_EQ(again.Code, 1);
    EXPECT_TRUE(Has(again.Err, "already exists")) << again.Err;
    EXPECT_EQ(Vxpack({"extract", pkg, "-d", out, "--overwrite"}).Code, 0);
}

// The package depends on the files alone: one job or two, a file small
// enough to compress whole or one large enough to stream.
TEST(VxpackCli, OneAndTwoJobsGiveByteIdenticalPackages) {
    Inputs inputs;
    // Twelve text files of different lengths and seeds, so the jobs have work to share.
    for (int i = 0; i < 12; ++i)
        WriteBytes(inputs.Dir.Path() / ("text" + std::to_string(i)), testing::Text(40000 + 777 * i, i));
    // Larger than kStreamedAbove, so this file is streamed rather than compressed whole; its
    // middle is overwritten with 'z' so it compresses.
    Bytes large = testing::Noise(static_cast<std::size_t>(tool::kStreamedAbove) + 5000);
    std::fill(large.begin() + 100000, large.begin() + 2000000, 'z');  // something to compress
    WriteBytes(inputs.Dir.Path() / "large", large);
    TempDir work;
    for (const char* jobs : {"1", "2"}) {
        const Outcome created = Vxpack(
            {"create", inputs.Dir.Path().string(), (work.Path() / jobs).string(), "--title", "T", "-q", "-j", jobs});
        ASSERT_EQ(created.Code, 0) << created.Err;
    }
    for (const char* file : {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"})
        EXPECT_TRUE(ReadBytes(work.Path() / "1" / file) == ReadBytes(work.Path() / "2" / file)) << file;
    const Outcome tested = Vxpack({"test", (work.Path() / "2").string()});
    EXPECT_EQ(tested.Code, 0) << tested.Err;
    // 18 entries: the 5 files of Inputs, the 12 texts and the large file.
    EXPECT_TRUE(Has(tested.Err, "ok: 18 entries")) << tested.Err;
}

TEST(VxpackCli, PackageFilesAreFoundWhateverTheirCase) {
    TempDir pkg;
    // The three package files are written under mixed-case names; list must find them all.
    testing::WritePackage(pkg.Path(), FixturePackage{{{"a.txt", testing::Text(10)}}}, "_setup.lst", "_Setup.Z",
                          "_SETUP.lib");
    const Outcome listed = Vxpack({"list", pkg.Path().string()});
    EXPECT_EQ(listed.Code, 0) << listed.Err;
    EXPECT_TRUE(Has(listed.Out, "a.txt"));
}

// Each of these argument lists is a usage error: exit 1 with a message on stderr.
TEST(VxpackCli, UsageErrorsExitWithOne) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"create", dir.Path().string()},
        {"create", dir.Path().string(), (dir.Path() / "o").string()},  // no title
        {"create", dir.Path().string(), (dir.Path() / "o").string(), "--title", "T", "-j", "0"},
        {"create", dir.Path().string(), (dir.Path() / "o").string(), "--title", "T", "-jx"},
        {"list"},
        {"extract", dir.Path().string()},  // no -d
        {"test", dir.Path().string(), "--bogus"},
    };
    for (const auto& args : cases) {
        const Outcome outcome = Vxpack(args);
        // The failure is labelled by the last argument, or by nothing when the list is empty.
        EXPECT_EQ(outcome.Code, 1) << (args.empty() ? "" : args.back()) << ": " << outcome.Err;
        EXPECT_FALSE(outcome.Err.empty());
    }
    // After the message, where to read on: the command's own help.
    const Outcome misspelt = Vxpack({"extract", dir.Path().string(), "-d", "x", "--overwrit"});
    // The whole stderr, exactly: the unknown option, the nearest known one, and the command's own
    // help to read next.
    EXPECT_EQ(misspelt.Err,
              "vxpack: error: extract: unknown option --overwrit; did you mean --overwrite?\n"
              "run 'vxpack help extract' for its options\n");
    EXPECT_TRUE(Has(Vxpack({"frobnicate"}).Err, "run 'vxpack --help' for the commands"));
    // Each command's help three ways, the same text; -q and -v are every command's.
    for (const char* command : {"create", "list", "test", "extract"}) {
        const Outcome help = Vxpack({"help", command});
        EXPECT_EQ(help.Code, 0) << command << ": " << help.Err;
        EXPECT_TRUE(help.Out.starts_with(std::string("usage: vxpack ") + command)) << help.Out;
        // Every command's help lists exit code 130.
        EXPECT_TRUE(Has(help.Out, "130 interrupted")) << command;
        // The help is the same when asked as an option, when -q and -v follow it, and when the
        // three are bundled as -hqv.
        EXPECT_EQ(Vxpack({command, "--help", "-q", "-v"}).Out, help.Out) << command;
        EXPECT_EQ(Vxpack({command, "-hqv"}).Out, help.Out) << command;
    }
    const Outcome overview = Vxpack({"help"});
    EXPECT_EQ(overview.Code, 0);
    EXPECT_TRUE(overview.Out.starts_with("usage: vxpack COMMAND")) << overview.Out;
    EXPECT_EQ(Vxpack({"--help"}).Out, overview.Out);
    const Outcome version = Vxpack({"--version"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_TRUE(version.Out.starts_with("vxpack 1.")) << version.Out;
}

// Every refusal in one run, exit 1, and an output folder left exactly as
// it was: here it holds an earlier package.
TEST(VxpackCli, CreateReportsEveryBadInputAndLeavesTheOutputUntouched) {
    // Each case's make adds files to one shared input folder before the single run. Message is
    // what stderr must contain.
    TempDir inputs;
    TempDir work;
    struct Case {
        std::function<void(const fs::path& dir)> make;
        std::string Message;
    };
    std::vector<Case> cases = {
        {[](const fs::path& d) { WriteBytes(d / std::string(81, 'n'), {}); }, "more than 80"},
        {[](const fs::path& d) { WriteBytes(d / (std::string(56, 'a') + Utf8(u8"中文中文中文中文中文中文中")), {}); },
         "82 bytes in code page 936, more than 80"},
        {[](const fs::path& d) { WriteBytes(d / Utf8(u8"emoji-😀.txt"), {}); }, Utf8(u8"it holds '😀' (U+1F600)")},
        {[](const fs::path& d) { WriteBytes(d / "con.txt", {}); }, "'con.txt': the name is a device name"},
        {[](const fs::path& d) { WriteBytes(d / "ends.", {}); }, "'ends.': the name ends with a dot"},
        {[](const fs::path& d) { WriteBytes(d / "_setup.lst", {}); },
         "'_setup.lst': the name of one of the package's own"},
        {[](const fs::path& d) {
             // Three names that differ only in case give three pair messages. This row and the
             // next two, whose make does nothing, each expect one pair. In each pair the name
             // earlier in byte order comes first.
             for (const char* name : {"Read.me", "READ.ME", "read.me"}) WriteBytes(d / name, {});
         },
         "'READ.ME' and 'Read.me' differ only in letter case"},
        {[](const fs::path&) {}, "'READ.ME' and 'read.me' differ"},
        {[](const fs::path&) {}, "'Read.me' and 'read.me' differ"},
        // Windows upper-cases beyond ASCII: Greek and full-width letters too.
        {[](const fs::path& d) {
             // Two pairs that only a Unicode case mapping joins; each message again names the
             // byte-earlier form first.
             for (const char8_t* name : {u8"Ωmega.txt", u8"ωmega.txt", u8"ｚ.txt", u8"Ｚ.txt"}) WriteBytes(d / Utf8(name), {});
         },
         Utf8(u8"'Ωmega.txt' and 'ωmega.txt' differ only in letter case")},
        {[](const fs::path&) {}, Utf8(u8"'Ｚ.txt' and 'ｚ.txt' differ only in letter case")},
        {[](const fs::path& d) { fs::create_directory(d / "plugins"); }, "'plugins': a sub-folder"},
        {[](const fs::path& d) { fs::create_symlink("gone", d / "link"); },
         "'link': a symbolic link to 'gone', which does not exist"},
        {[](const fs::path&) {}, "--setup-exe '/nonexistent/Setup.exe': no such file or directory"},
        {[](const fs::path&) {}, "--splash16 '" + (work.Path() / "splash.png").string() + "': a PNG picture"},
        {[](const fs::path&) {}, "the title is 300 bytes in code page 936, more than 260"},
    };
    // Root can read a file whatever its permissions, so the unreadable-file case is only added for
    // other users.
    if (geteuid() != 0) {  // root reads every file
        cases.push_back({[](const fs::path& d) {
                             WriteBytes(d / "secret", {1});
                             fs::permissions(d / "secret", fs::perms::none);
                         },
                         "'secret': cannot be read: permission denied"});
    }
    // 64 bytes whose first four are what create calls a PNG picture, passed as --splash16.
    Bytes png(64, 0);
    png[0] = 0x89, png[1] = 'P', png[2] = 'N', png[3] = 'G';
    WriteBytes(work.Path() / "splash.png", png);
    // The second stage is present, so its absence is not among the findings.
    WriteBytes(inputs.Path() / "setup.exe", testing::Text(10));
    for (const auto& c : cases) c.make(inputs.Path());
    const fs::path out = work.Path() / "dist";
    fs::create_directory(out);
    // The output folder already holds a package; it must be left exactly as it was.
    testing::WritePackage(out, FixturePackage{{{"old.txt", testing::Text(10)}}});
    const auto before = Snapshot(out);

    // A title of 300 one-byte letters is over the 260-byte limit. The bootstrapper path does not
    // exist, and the low-colour splash is the PNG.
    const Outcome created =
        Vxpack({"create", inputs.Path().string(), out.string(), "--title", std::string(300, 't'), "--setup-exe",
                "/nonexistent/Setup.exe", "--splash16", (work.Path() / "splash.png").string()});
    EXPECT_EQ(created.Code, 1);
    for (const auto& c : cases) EXPECT_TRUE(Has(created.Err, c.Message)) << c.Message << "\n" << created.Err;
    // Every refusal is reported in words; none falls back to a generic system error.
    EXPECT_FALSE(Has(created.Err, "system error")) << created.Err;
    EXPECT_EQ(Snapshot(out), before);
}

// A second run must not pack the first run's package.
TEST(VxpackCli, CreateRefusesAnOutputFolderInsideItsInput) {
    // Each output path lies in or under the input folder. The input is snapshotted before each
    // run, so a refused run must leave it unchanged.
    Inputs inputs;
    const fs::path in = inputs.Dir.Path();
    const struct {
        fs::path out;
        const char* message;
    } cases[] = {
        {in, "is the input folder itself"},
        {in / ".", "is the input folder itself"},
        {in / "dist", "is inside the input folder"},
        {in / "new" / "deeper", "is inside the input folder"},
    };
    for (const auto& c : cases) {
        const auto before = Snapshot(in);
        const Outcome created = Vxpack({"create", in.string(), c.out.string(), "--title", "T"});
        EXPECT_EQ(created.Code, 1) << c.out;
        EXPECT_TRUE(Has(created.Err, c.message)) << created.Err;
        EXPECT_EQ(Snapshot(in), before) << c.out;
    }
}

// A sound medium beside which to break one thing at a time.
struct Medium {
    // The fixture package plus an unsealed PE Setup.exe beside it.
    TempDir Dir;
    explicit Medium(const FixturePackage& package) {
        testing::WritePackage(Dir.Path(), package);
        WriteBytes(Dir.Path() / "Setup.exe", testing::PeProgram());
    }
    // Lets the damage lambdas write m / "_SETUP.LIB".
    fs::path operator/(const char* name) const { return Dir.Path() / name; }
};

void Truncate(const fs::path& path, std::uintmax_t size) { fs::resize_file(path, size); }
// Rewrites the whole file with the bytes appended.
void Append(const fs::path& path, const Bytes& bytes) {
    Bytes all = ReadBytes(path);
    all.insert(all.end(), bytes.begin(), bytes.end());
    WriteBytes(path, all);
}

// Each fault the audit knows; test and list --test report it as damage
// (exit 2) naming the file, the entry and the fault.
TEST(VxpackCli, TestReportsEveryDamageOfTheMedium) {
    const Bytes contents = testing::Text(40000);
    // 40 small entries then setup.exe, 41 entries in all, so damage near the end of the data names
    // entry 41.
    const auto sound = [&] {
        std::vector<FixtureEntry> entries;
        for (int i = 0; i < 40; ++i) entries.push_back(FixtureEntry{"file" + std::to_string(i), testing::Text(300, i)});
        entries.push_back(FixtureEntry{"setup.exe", contents});
        return FixturePackage{entries};
    };
    // The stream of "cut" without its last two trailer bytes, listed so:
    // the bootstrapper accepts it (its checksum matches).
    Bytes cutStream = testing::ZlibCompress(contents);
    // Two bytes off the end of the zlib stream, which falls inside its four-byte Adler-32 trailer.
    cutStream.resize(cutStream.size() - 2);
    const struct {
        const char* name;
        FixturePackage package;
        std::function<void(const Medium&)> damage;
        std::vector<std::string> messages;
    } cases[] = {
        {"list cut to 3000 bytes",
         sound(),
         [](const Medium& m) { Truncate(m / "_SETUP.LST", 3000); },
         {"_SETUP.LST: 3000 bytes, but a list of 0 entries is 4 + 93x0 = 4 bytes",
          "bytes after the last entry's stream (the compressed sizes add up to 0, "}},
        {"count above the entries",
         FixturePackage{{{"setup.exe", contents}}, 3u},
         {},
         {"_SETUP.LST: 97 bytes, but a list of 3 entries is 4 + 93x3 = 283 bytes"}},
        {"library missing", sound(), [](const Medium& m) { fs::remove(m / "_SETUP.LIB"); }, {"_SETUP.LIB is missing"}},
        {"library short",
         sound(),
         [](const Medium& m) { Truncate(m / "_SETUP.LIB", 400); },
         {"_SETUP.LIB: 400 bytes, shorter than the 556 bytes"}},
        {"bytes after the last stream",
         sound(),
         [](const Medium& m) {
             Append(m / "_SETUP.z", {1, 2, 3});
         },
         {"_SETUP.z: 3 bytes after the last entry's stream"}},
        {"data file short",
         sound(),
         [](const Medium& m) { Truncate(m / "_SETUP.z", fs::file_size(m / "_SETUP.z") - 5); },
         {"_SETUP.z ends at byte ", ": entry 41 is missing"}},
        {"data file missing", sound(), [](const Medium& m) { fs::remove(m / "_SETUP.z"); }, {"_SETUP.z is missing"}},
        {"two checksums",
         FixturePackage{{{"a", contents},
                         FixtureEntry{"b", contents}.WithChecksum(7),
                         FixtureEntry{"setup.exe", contents}.WithChecksum(8)}},
         {},
         {"_SETUP.LST: entry 2 'b': the checksum does not match (list 0x00000007",
          "_SETUP.LST: entry 3 'setup.exe': the checksum does not match (list 0x00000008"}},
        {"damaged stream",
         FixturePackage{{FixtureEntry{"setup.exe", contents}.WithStream({0x78, 0x9c, 0x07, 0x00})}},
         {},
         {"entry 1 'setup.exe': the compressed stream is damaged"}},
        {"stream cut inside its trailer",
         FixturePackage{{FixtureEntry{"setup.exe", contents}.WithStream(cutStream)}},
         {},
         {"entry 1 'setup.exe': its stream is cut short"}},
        {"names Setup.exe refuses",
         FixturePackage{{{"setup.exe", contents},
                         {"../evil", contents},
                         {"_SETUP.LIB", contents},
                         FixtureEntry{std::string(90, 'x'), contents}.WithNameLength(90)}},
         {},
         {"entry 2 '../evil': Setup.exe refuses this name: the name holds a path separator",
          "entry 3 '_SETUP.LIB': Setup.exe /S refuses this name",
          "entry 4 '" + std::string(80, 'x') + "': the name length 90 is above 80"}},
        {"names equal ignoring case",
         FixturePackage{{{"setup.exe", contents}, {"A.txt", contents}, {"a.TXT", contents}, {"a.txt", contents}}},
         {},
         {"entry 3 'a.TXT': its name equals that of entry 2 'A.txt' ignoring letter case",
          "entry 4 'a.txt': its name equals that of entry 2 'A.txt'",
          "entry 4 'a.txt': its name equals that of entry 3 'a.TXT'"}},
        {"names equal as Windows upper-cases them",
         FixturePackage{{{"setup.exe", contents}, {"Ωmega.txt", contents}, {"ωmega.txt", contents},
                         {"ёлка", contents}, {"ЁЛКА", contents}}},
         {},
         {Utf8(u8"entry 3 'ωmega.txt': its name equals that of entry 2 'Ωmega.txt' ignoring letter case"),
          Utf8(u8"entry 5 'ЁЛКА': its name equals that of entry 4 'ёлка' ignoring letter case")}},
    };
    std::vector<std::string> all;
    for (const auto& c : cases) {
        // A fresh medium for each case; the damage, if any, is applied after it is written.
        Medium medium(c.package);
        if (c.damage) c.damage(medium);
        const Outcome tested = Vxpack({"test", medium.Dir.Path().string()});
        EXPECT_EQ(tested.Code, 2) << c.name << ": " << tested.Err;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(Has(tested.Err, message)) << c.name << ": " << message << "\n" << tested.Err;
        // list --test reports the same damage through the JSON error object, with exit 2.
        const Outcome listed = Vxpack({"list", medium.Dir.Path().string(), "--test", "--json"});
        EXPECT_EQ(listed.Code, 2) << c.name;
        EXPECT_TRUE(Has(listed.Out, "\"exit\": 2,\n \"error\": {\"message\": \"damaged package: "))
            << c.name << ": " << listed.Out;
    }
}

// Several faults in one medium: every one is reported in the same run,
// and the listing gives each entry's status.
TEST(VxpackCli, TestReportsAllProblemsAtOnce) {
    const Bytes contents = testing::Text(40000);
    // The fixture's last argument, two bytes of 9, ends up as the 2 trailing bytes reported after
    // the last stream.
    Medium medium(FixturePackage{{{"setup.exe", contents},
                                  FixtureEntry{"b", contents}.WithChecksum(7),
                                  {"B", contents},
                                  FixtureEntry{"c", contents}.WithStream({0x78, 0x9c, 0x07, 0x00}),
                                  {"d", contents}},
                                 {},
                                 Bytes{9, 9}});
    fs::remove(medium / "_SETUP.LIB");
    const Outcome tested = Vxpack({"test", medium.Dir.Path().string(), "-q"});
    EXPECT_EQ(tested.Code, 2);
    // Five problems from one run: the missing library, a checksum, a case clash, a damaged stream
    // and trailing bytes.
    for (const char* message :
         {"_SETUP.LIB is missing", "entry 2 'b': the checksum does not match",
          "entry 3 'B': its name equals that of entry 2 'b'", "entry 4 'c': the compressed stream is damaged",
          "_SETUP.z: 2 bytes after the last entry's stream", "5 problems found"})
        EXPECT_TRUE(Has(tested.Err, message)) << message << "\n" << tested.Err;

    const Outcome listed = Vxpack({"list", medium.Dir.Path().string(), "--test", "--json"});
    EXPECT_EQ(listed.Code, 2);
    // Without _SETUP.LIB there is no title, so it is null.
    EXPECT_TRUE(Has(listed.Out, "\"title\": null")) << listed.Out;
    // Entry 5 'd' is still listed after the damaged entry 4.
    EXPECT_TRUE(Has(listed.Out, "{\"name\": \"d\", \"compressed\": ")) << listed.Out;  // the entries after the damage
    EXPECT_TRUE(Has(listed.Out, "\"status\": \"damaged\", \"problems\": [\n    {\"code\": \"damaged_stream\", \"entry\": 4, "
                                "\"text\": \"the compressed stream is damaged"))
        << listed.Out;
    EXPECT_TRUE(Has(listed.Out, "\"expanded\": 40000, \"adler32\"")) << listed.Out;
}

// Beside the package: warnings, exit 0, unless --strict makes them damage.
TEST(VxpackCli, TestWarnsAboutTheMediumAndStrictMakesItDamage) {
    // One sound entry; each case changes only the files beside the package.
    const FixturePackage package{{{"setup.exe", testing::Text(100)}}};
    const struct {
        const char* name;
        std::function<void(const Medium&)> change;
        const char* message;
    } cases[] = {
        {"no Setup.exe", [](const Medium& m) { fs::remove(m / "Setup.exe"); },
         "Setup.exe is missing beside the package"},
        {"Setup.exe no program", [](const Medium& m) { WriteBytes(m / "Setup.exe", testing::Text(600)); },
         "Setup.exe: not a Windows program"},
        {"console bootstrapper", [](const Medium& m) { WriteBytes(m / "Setup.exe", testing::PeProgram(3)); },
         "Setup.exe: a console program"},
        {"splash not a bitmap", [](const Medium& m) { WriteBytes(m / "setup.BMP", testing::Text(600)); },
         "setup.BMP: the splash cannot show it: not a Windows bitmap"},
        {"splash too large", [](const Medium& m) { WriteBytes(m / "Setup.bmp", testing::Bitmap(1280, 800, 8)); },
         "Setup.bmp: 1280x800 pixels, larger than a 1024x768 screen"},
        {"deep low-colour splash", [](const Medium& m) { WriteBytes(m / "Setup16.bmp", testing::Bitmap(10, 10, 32)); },
         "Setup16.bmp: 32 bits per pixel"},
    };
    for (const auto& c : cases) {
        Medium medium(package);
        c.change(medium);
        const Outcome tested = Vxpack({"test", medium.Dir.Path().string()});
        // Without --strict these are warnings, and the exit is 0.
        EXPECT_EQ(tested.Code, 0) << c.name << ": " << tested.Err;
        EXPECT_TRUE(Has(tested.Err, std::string("warning: ") + c.message)) << c.name << ": " << tested.Err;
        const Outcome strict = Vxpack({"test", medium.Dir.Path().string(), "--strict"});
        EXPECT_EQ(strict.Code, 2) << c.name << ": " << strict.Err;
        // With --strict the same text comes after "damaged (--strict): ", and the exit is 2.
        EXPECT_TRUE(Has(strict.Err, std::string("damaged (--strict): ") + c.message)) << c.name << ": " << strict.Err;
    }
}

// A name that the format takes but Setup.exe refuses on Windows of another
// ANSI code page: create and test warn of it, naming those code pages;
// with --strict create refuses it and test counts it as damage.
TEST(VxpackCli, NamesRefusedOnOtherCodePagesAreWarnedOf) {
    const struct {
        const char8_t* name;
        const char* refusal;  // nullptr: every code page takes it
    } cases[] = {
        // DF 5C: the 5C is a backslash in 932 and on the single-byte pages.
        {u8"運.txt",
         "Setup.exe refuses this name on Windows of code pages 874, 932, 1250-1258: as the system reads it, "
         "the name holds a path separator"},
        // A5 E0: in 932 A5 is a character and E0 opens another.
        {u8"ム",
         "Setup.exe refuses this name on Windows of code page 932: as the system reads it, the name ends inside "
         "a double-byte character"},
        {u8"中文说明.txt", nullptr},
    };
    for (const auto& c : cases) {
        const std::string name = Utf8(c.name);
        TempDir inputs;
        TempDir work;
        WriteBytes(inputs.Path() / "setup.exe", testing::Text(10));
        WriteBytes(inputs.Path() / name, testing::Text(10));
        const fs::path out = work.Path() / "dist";
        // No bootstrapper is given, so only the name's finding can affect the outcome.
        const std::vector<std::string> create = {"create", inputs.Path().string(), out.string(), "--title", "T ",
                                                 "--no-setup-exe"};

        const Outcome created = Vxpack(create);
        EXPECT_EQ(created.Code, 0) << name << ": " << created.Err;
        const Outcome tested = Vxpack({"test", out.string()});
        EXPECT_EQ(tested.Code, 0) << name << ": " << tested.Err;
        const Outcome strictTest = Vxpack({"test", out.string(), "--strict"});
        std::vector<std::string> strictCreate = create;
        // Index 2 is OUT; the strict create writes to a fresh "strict" folder, so a refused run
        // can be seen to leave none.
        strictCreate[2] = (work.Path() / "strict").string();
        strictCreate.push_back("--strict");
        const Outcome strictCreated = Vxpack(strictCreate);
        // A name every code page takes: no run mentions a refusal, and the strict create succeeds.
        if (!c.refusal) {
            for (const Outcome* run : {&created, &tested, &strictTest, &strictCreated})
                EXPECT_FALSE(Has(run->Err, "refuses this name")) << name << ": " << run->Err;
            EXPECT_EQ(strictCreated.Code, 0) << name << ": " << strictCreated.Err;
            continue;
        }
        // create warns by file name; test names the list entry, which is entry 2 after setup.exe.
        EXPECT_TRUE(Has(created.Err, "warning: '" + name + "': " + c.refusal)) << name << ": " << created.Err;
        const std::string entry = "_SETUP.LST: entry 2 '" + name + "': " + c.refusal;
        EXPECT_TRUE(Has(tested.Err, "warning: " + entry)) << name << ": " << tested.Err;
        EXPECT_EQ(strictTest.Code, 2) << name << ": " << strictTest.Err;
        EXPECT_TRUE(Has(strictTest.Err, "damaged (--strict): " + entry)) << name << ": " << strictTest.Err;
        EXPECT_EQ(strictCreated.Code, 1) << name << ": " << strictCreated.Err;
        EXPECT_TRUE(Has(strictCreated.Err, "'" + name + "': " + c.refusal)) << name << ": " << strictCreated.Err;
        // The strict refusal writes nothing, not even the output folder.
        EXPECT_FALSE(fs::exists(work.Path() / "strict")) << name;
    }
}

// Names only, sorted, so the comparison with Stays does not depend on the directory's order.
std::vector<std::string> FileNamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct DamagedExtractCase {
    const char* Name;
    FixturePackage Package;
    std::string Message;
    // In byte order, as FileNamesIn returns them.
    std::vector<std::string> Stays;  // the files verified before the damage
};

// gtest prints the case by its name rather than its bytes.
void PrintTo(const DamagedExtractCase& c, std::ostream* out) { *out << c.Name; }

class ExtractOfDamagedPackage : public ::testing::TestWithParam<DamagedExtractCase> {};

// extract stops at the first damaged entry and leaves no unverified file:
// what was verified before it stays.
TEST_P(ExtractOfDamagedPackage, ExitsWithTwoKeepingOnlyVerifiedFiles) {
    const DamagedExtractCase& c = GetParam();
    TempDir pkg;
    testing::WritePackage(pkg.Path(), c.Package);
    TempDir out;
    const Outcome extracted = Vxpack({"extract", pkg.Path().string(), "-d", out.Path().string()});
    EXPECT_EQ(extracted.Code, 2);
    EXPECT_TRUE(Has(extracted.Err, c.Message)) << extracted.Err;
    EXPECT_EQ(FileNamesIn(out.Path()), c.Stays);
    if (!c.Stays.empty()) {
        // The kept file holds the first entry's contents, whole.
        EXPECT_EQ(ReadBytes(out.Path() / c.Stays.front()), c.Package.Entries.front().Contents);
    }
    // "../evil" would land beside the output folder, in its parent; nothing may be written there.
    EXPECT_FALSE(fs::exists(out.Path().parent_path() / "evil"));
}

const Bytes kDamagedContents = testing::Text(40000);

// The generator uses each case's Name as its test name, so names keep to letters, digits and
// underscores, as gtest needs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractOfDamagedPackage,
    ::testing::Values(
        DamagedExtractCase{"checksum",
                           FixturePackage{{FixtureEntry{"ok.txt", kDamagedContents},
                                           FixtureEntry{"bad.txt", kDamagedContents}.WithChecksum(1)}},
                           "entry 2 'bad.txt': the checksum does not match",
                           {"ok.txt"}},
        DamagedExtractCase{"stream",
                           FixturePackage{{FixtureEntry{"bad.bin", kDamagedContents}.WithStream({0x78, 0x9c, 0x07, 0x00})}},
                           "entry 1 'bad.bin': the compressed stream is damaged",
                           {}},
        DamagedExtractCase{"short_data",
                           FixturePackage{{FixtureEntry{"cut.txt", kDamagedContents}.WithCompressedSize(1 << 20)}},
                           "entry 1 'cut.txt': the data file ends at byte 19917, before this entry's stream does",
                           {}},
        DamagedExtractCase{"unsafe_name",
                           FixturePackage{{FixtureEntry{"../evil", kDamagedContents}}},
                           "entry 1 '../evil': the name holds a path separator",
                           {}},
        DamagedExtractCase{"count",
                           FixturePackage{{FixtureEntry{"a", kDamagedContents}}, 3u},
                           "entry 2: missing from the list file, which declares 3 entries",
                           {}}),
    [](const ::testing::TestParamInfo<DamagedExtractCase>& tested) { return std::string(tested.param.Name); });

// Extract needs the library file too; without it the exit is 2 and the message names it.
TEST(VxpackCli, ExtractWithoutTheLibraryFileExitsWithTwo) {
    const Bytes contents = testing::Text(40000);
    // Without its title the medium does not start, whatever the files.
    TempDir pkg;
    testing::WritePackage(pkg.Path(), FixturePackage{{{"a", contents}}});
    fs::remove(pkg.Path() / "_SETUP.LIB");
    TempDir out;
    const Outcome extracted = Vxpack({"extract", pkg.Path().string(), "-d", out.Path().string()});
    EXPECT_EQ(extracted.Code, 2);
    EXPECT_TRUE(Has(extracted.Err, "_SETUP.LIB is missing")) << extracted.Err;
}

// Input that cannot be used is refused input (exit 1) whichever command
// meets it, with what to do about it; nothing is written.
TEST(VxpackCli, RefusedInputExitsWithOneForEveryCommand) {
    // An empty folder, a path that does not exist, a plain file, a package, and an output folder
    // already holding a.txt.
    TempDir work;
    const fs::path empty = work.Path() / "empty";
    fs::create_directory(empty);
    const fs::path missing = work.Path() / "missing";
    const fs::path file = work.Path() / "file";
    WriteBytes(file, {1});
    const fs::path pkg = work.Path() / "pkg";
    fs::create_directory(pkg);
    testing::WritePackage(pkg, FixturePackage{{{"a.txt", testing::Text(10)}}});
    const fs::path out = work.Path() / "out";
    fs::create_directory(out);
    WriteBytes(out / "a.txt", {7});
    Inputs inputs;
    // The same message from list, test and extract on the empty folder.
    const std::string notAPackage = "not a package folder: no _SETUP.LST in '" + empty.string() + "'";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"list", empty.string()}, notAPackage},
        {{"test", empty.string()}, notAPackage},
        {{"extract", empty.string(), "-d", (work.Path() / "x").string()}, notAPackage},
        {{"list", missing.string()}, "'" + missing.string() + "' is not a folder: it does not exist"},
        {{"test", file.string()}, "'" + file.string() + "' is not a folder"},
        {{"extract", missing.string(), "-d", (work.Path() / "x").string()},
         "'" + missing.string() + "' is not a folder: it does not exist"},
        {{"create", missing.string(), (work.Path() / "x").string(), "--title", "T"},
         "'" + missing.string() + "' is not a folder: it does not exist"},
        {{"extract", pkg.string(), "-d", out.string()},
         "'" + (out / "a.txt").string() + "' already exists (use --overwrite to replace it)"},
        {{"extract", pkg.string(), "-d", file.string()},
         "'" + file.string() + "' already exists and is not a folder: choose another -d DIR"},
        {{"create", inputs.Dir.Path().string(), file.string(), "--title", "T"},
         "'" + file.string() + "' already exists and is not a folder: OUT is the folder of the medium"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Vxpack(c.args);
        EXPECT_EQ(outcome.Code, 1) << c.message << "\n" << outcome.Err;
        EXPECT_TRUE(Has(outcome.Err, "vxpack: error: " + c.message)) << c.message << "\n" << outcome.Err;
    }
    // The refused runs wrote nothing: a.txt and the plain file keep their one byte, and no "x"
    // folder was made.
    EXPECT_EQ(ReadBytes(out / "a.txt"), Bytes{7});
    EXPECT_EQ(ReadBytes(file), Bytes{1});
    EXPECT_FALSE(fs::exists(work.Path() / "x"));
    // Scripts read the same code in the object.
    const Outcome listed = Vxpack({"list", missing.string(), "--json"});
    EXPECT_EQ(listed.Code, 1);
    EXPECT_TRUE(Has(listed.Out, "{\"error\": {\"message\": \"'")) << listed.Out;
    EXPECT_TRUE(Has(listed.Out, "\"exit\": 1}}")) << listed.Out;
}

// find_first_of takes its argument as a set of bytes, so this is true only when none of them
// occurs anywhere in text.
bool HasNoByte(const std::string& text, const std::string& bytes) {
    return text.find_first_of(bytes) == std::string::npos;
}

// A name or title that would command the terminal (an escape sequence, a
// bell, a reversal of the text's direction) or is not UTF-8 is printed
// escaped, said to be what it is; the raw bytes never reach the output.
TEST(VxpackCli, NamesArePrintedSafely) {
    // Escape, bell, a byte that is not UTF-8, a lone 0x9b, and the UTF-8 of U+202E.
    const std::string hostile = "\x1b\x07\x9b\xff\xe2\x80\xae";  // the raw bytes that must not get out
    TempDir inputs;
    WriteBytes(inputs.Path() / "setup.exe", testing::Text(10));
    // A control character, invalid UTF-8, and a direction reversal, one in each name.
    WriteBytes(inputs.Path() / "clear\x1b[2J.txt", {});
    WriteBytes(inputs.Path() / "\xff.txt", {});
    WriteBytes(inputs.Path() / "evil\xe2\x80\xaetxt.exe", {});
    TempDir work;
    const Outcome created = Vxpack(
        {"create", inputs.Path().string(), (work.Path() / "out").string(), "--title", "\xffT\x07"});
    EXPECT_EQ(created.Code, 1);
    for (const std::string message : {
             "'clear\\x1b[2J.txt': the name holds a control character",
             "'\\xff.txt': the name cannot be written in code page 936: it is not valid UTF-8 text (byte 0xff at "
             "offset 0)",
             "'evil\\u202etxt.exe': the name cannot be written in code page 936: it holds '\\u202e' (U+202E)",
             "the title cannot be written in code page 936: it is not valid UTF-8 text (byte 0xff at offset 0)",
         })
        EXPECT_TRUE(Has(created.Err, message)) << message << "\n" << created.Err;
    EXPECT_TRUE(HasNoByte(created.Err, hostile)) << created.Err;

    // A package whose names were made by another tool.
    TempDir pkg;
    // Written straight as a package, with names that create would refuse.
    testing::WritePackage(pkg.Path(), FixturePackage{{{"setup.exe", testing::Text(10)},
                                                      {"title\x1b]0;owned\x07", testing::Text(10)},
                                                      {"\xd6\xd0\x1b[31m", testing::Text(10)}}});
    const Outcome listed = Vxpack({"list", pkg.Path().string()});
    EXPECT_TRUE(Has(listed.Out, "title\\x1b]0;owned\\x07\n")) << listed.Out;
    // The two leading bytes are listed as the code page 936 character shown here, and the escape
    // after it is printed escaped.
    EXPECT_TRUE(Has(listed.Out, Utf8(u8"中") + "\\x1b[31m\n")) << listed.Out;
    EXPECT_TRUE(HasNoByte(listed.Out + listed.Err, hostile)) << listed.Out << listed.Err;
    const Outcome tested = Vxpack({"test", pkg.Path().string(), "-v"});
    EXPECT_EQ(tested.Code, 2);
    // The escape character is also why Setup.exe refuses the name, so test exits 2.
    EXPECT_TRUE(Has(tested.Err, "entry 2 'title\\x1b]0;owned\\x07': Setup.exe refuses this name")) << tested.Err;
    EXPECT_TRUE(HasNoByte(tested.Out + tested.Err, hostile)) << tested.Out << tested.Err;
    // JSON has escapes of its own: the name itself reaches the script.
    const Outcome json = Vxpack({"list", pkg.Path().string(), "--json"});
    EXPECT_TRUE(Has(json.Out, "\"name\": \"title\\u001b]0;owned\\u0007\"")) << json.Out;
    EXPECT_TRUE(HasNoByte(json.Out, hostile)) << json.Out;
}

// The system's refusals in words, with the path, never a bare number.
TEST(VxpackCli, SystemErrorsAreWordsWithThePath) {
    Inputs inputs;
    TempDir work;
    WriteBytes(work.Path() / "file", {1});
    const fs::path out = work.Path() / "file" / "out";
    const Outcome outcome = Vxpack({"create", inputs.Dir.Path().string(), out.string(), "--title", "T"});
    EXPECT_EQ(outcome.Code, 3);
    EXPECT_TRUE(Has(outcome.Err, "'" + out.string() + "': not a directory")) << outcome.Err;
    EXPECT_FALSE(Has(outcome.Err, "system error")) << outcome.Err;
}

// What the bash completion offers for the words typed so far (the last
// one being completed), run by bash itself.
std::vector<std::string> Completions(const std::vector<std::string>& words, const fs::path& cwd = ".") {
    // bash runs with $0 as the completion script and $1 as the folder to cd into; the remaining
    // arguments become COMP_WORDS. COMP_CWORD is the index of the last word, the one being
    // completed.
    std::vector<std::string> args = {"-c",
                                     "cd \"$1\" && shift && source \"$0\" && COMP_WORDS=(\"$@\") && "
                                     "COMP_CWORD=$(($# - 1)) && _vxpack && printf '%s\\n' \"${COMPREPLY[@]}\"",
                                     VXPACK_SOURCE_DIR "/vxpack.bash-completion", cwd.string()};
    args.insert(args.end(), words.begin(), words.end());
    const Outcome outcome = Running(args, "bash").Finish();
    EXPECT_EQ(outcome.Code, 0) << outcome.Err;
    std::vector<std::string> offered;
    // printf '%s\n' with an empty COMPREPLY still prints one empty line, so empty lines are
    // skipped and no completion gives an empty vector.
    for (std::size_t start = 0, end; (end = outcome.Out.find('\n', start)) != std::string::npos; start = end + 1)
        if (end > start) offered.push_back(outcome.Out.substr(start, end - start));
    return offered;
}

bool Offers(const std::vector<std::string>& offered, const std::string& word) {
    return std::find(offered.begin(), offered.end(), word) != offered.end();
}

// The option as a word of its own in text: "--splash" not inside
// "--splash16", "-j" not inside "--jobs".
bool HasOption(const std::string& text, const std::string& option) {
    // A word character is a letter, a digit or '-'. Thus "--splash" inside "--splash16" is
    // followed by '1', and "-j" inside "--jobs" is preceded by '-'; neither counts.
    const auto partOfAWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    // Every occurrence is tried, so a later stand-alone one still counts after a false match.
    for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        if ((at == 0 || !partOfAWord(text[at - 1])) && (end == text.size() || !partOfAWord(text[end]))) return true;
    }
    return false;
}

// The manual page's source with roff's minus signs as plain ones, from the
// heading ".SS title" to the next heading.
std::string ManualSection(const std::string& title) {
    std::string manual = ReadText(VXPACK_SOURCE_DIR "/vxpack.1");
    // Each "\-" loses its backslash, so options read as in the help.
    for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.erase(at, 1);
    // The heading must be a whole line, so one title cannot match inside a longer one.
    const std::size_t start = manual.find("\n.SS " + title + "\n");
    if (start == std::string::npos) return "";
    // The section ends at the next .SS or .SH, whichever comes first. If there is neither, end
    // stays npos and substr takes the rest of the page.
    const std::size_t end = std::min(manual.find("\n.SS ", start + 1), manual.find("\n.SH ", start + 1));
    return manual.substr(start, end - start);
}

// Every option the parser knows is in the command's help, its part of the
// manual page and the completion: one added to the parser and forgotten in
// any of them fails here.
class DocumentedOptions : public ::testing::TestWithParam<tool::KnownCommand> {};

}  // namespace

namespace tool {
// In the tool namespace so gtest finds it by argument-dependent lookup, and a parameter prints as
// its command name.
void PrintTo(const KnownCommand& command, std::ostream* out) { *out << command.Name; }
}  // namespace tool

namespace {

TEST_P(DocumentedOptions, InTheHelpTheManualAndTheCompletion) {
    const tool::KnownCommand& command = GetParam();
    // Every command left in the list must have at least one option, or the test would pass having
    // checked nothing.
    ASSERT_FALSE(command.Options.empty());
    const std::string help = Vxpack({"help", command.Name}).Out;
    // Options common to every command are documented in the "Every command" section, so that
    // section is joined to the command's own.
    const std::string manual = ManualSection("Every command") + ManualSection(command.Name);
    EXPECT_FALSE(ManualSection(command.Name).empty()) << command.Name;
    // Completing a lone "-" after the command should offer every one of its options.
    const std::vector<std::string> offered = Completions({"vxpack", command.Name, "-"});
    for (const std::string& option : command.Options) {
        EXPECT_TRUE(HasOption(help, option)) << option << " is not in the help of " << command.Name;
        EXPECT_TRUE(HasOption(manual, option)) << option << " is not in the manual's part on " << command.Name;
        EXPECT_TRUE(Offers(offered, option)) << option << " is not completed after " << command.Name;
    }
}

std::vector<tool::KnownCommand> CommandsWithOptions() {
    std::vector<tool::KnownCommand> commands = tool::KnownCommands();
    // "help" is left out of the list the option check runs over.
    std::erase_if(commands, [](const tool::KnownCommand& command) { return command.Name == "help"; });
    return commands;
}

// Each instance is named by its command, so the name must be a valid gtest test name.
INSTANTIATE_TEST_SUITE_P(Commands, DocumentedOptions, ::testing::ValuesIn(CommandsWithOptions()),
                         [](const ::testing::TestParamInfo<tool::KnownCommand>& row) { return row.param.Name; });

// What the completion offers where no option is meant.
TEST(VxpackCompletion, OffersCommandsFoldersAndNothingForFreeText) {
    TempDir dir;
    fs::create_directory(dir.Path() / "sub");
    WriteBytes(dir.Path() / "setup.bmp", {});
    // Completing an empty word after "vxpack" offers each command the parser knows.
    const std::vector<std::string> commands = Completions({"vxpack", ""});
    for (const tool::KnownCommand& command : tool::KnownCommands())
        EXPECT_TRUE(Offers(commands, command.Name)) << command.Name;
    EXPECT_EQ(Completions({"vxpack", "ex"}), std::vector<std::string>{"extract"});
    EXPECT_EQ(Completions({"vxpack", "help", "cr"}), std::vector<std::string>{"create"});
    // Folders where a folder goes; files where a file does.
    EXPECT_EQ(Completions({"vxpack", "extract", "p", "-d", ""}, dir.Path()), std::vector<std::string>{"sub"});
    EXPECT_EQ(Completions({"vxpack", "list", "s"}, dir.Path()), std::vector<std::string>{"sub"});
    // After --splash files and folders are both offered; sorting makes the order of bash's reply
    // irrelevant.
    std::vector<std::string> files = Completions({"vxpack", "create", "a", "b", "--splash", "s"}, dir.Path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"setup.bmp", "sub"}));
    // A title or a number of jobs is the user's to type.
    EXPECT_TRUE(Completions({"vxpack", "create", "--title", ""}, dir.Path()).empty());
    EXPECT_TRUE(Completions({"vxpack", "create", "-j", ""}, dir.Path()).empty());
    // After "--" a dash begins a name, not an option.
    EXPECT_TRUE(Completions({"vxpack", "list", "--", "--"}, dir.Path()).empty());
}

// The manual page is valid roff: groff reports no warning.
TEST(VxpackManual, FormatsWithoutWarnings) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed (groff-base)";
    // -ww turns on every warning and -z discards the output, so only the warnings reach stderr.
    const Outcome formatted =
        Running({"-man", "-ww", "-z", "-Tutf8", VXPACK_SOURCE_DIR "/vxpack.1"}, "groff").Finish();
    EXPECT_EQ(formatted.Code, 0);
    EXPECT_EQ(formatted.Err, "");
}

// The install places the program, the manual page and the completion
// where man and bash look for them, and the win32 tree's Setup.exe where
// the installed program looks for it, once that tree is built.
TEST(VxpackInstall, InstallsTheManualTheCompletionAndSetupExeWithTheProgram) {
    TempDir prefix;
    // Runs cmake's install of the build tree into a temporary prefix, for the vxpack component
    // alone.
    const Outcome installed = Running({"--install", VX_BINARY_DIR, "--prefix", prefix.Path().string(),
                                       "--component", "vxpack"},
                                      VX_CMAKE_COMMAND)
                                  .Finish();
    ASSERT_EQ(installed.Code, 0) << installed.Err;
    EXPECT_EQ(ReadBytes(prefix.Path() / "bin" / "vxpack"), ReadBytes(VXPACK_PROGRAM));
    EXPECT_EQ(ReadBytes(prefix.Path() / "share" / "man" / "man1" / "vxpack.1"),
              ReadBytes(VXPACK_SOURCE_DIR "/vxpack.1"));
    EXPECT_EQ(ReadBytes(prefix.Path() / "share" / "bash-completion" / "completions" / "vxpack"),
              ReadBytes(VXPACK_SOURCE_DIR "/vxpack.bash-completion"));
    const std::filesystem::path installedSetup = prefix.Path() / "share" / "vxpack" / "Setup.exe";
    // Setup.exe is installed when the Windows tree has built it, and must be absent otherwise.
    if (std::filesystem::exists(VX_SHIPPED_SETUP_EXE))
        EXPECT_EQ(ReadBytes(installedSetup), ReadBytes(VX_SHIPPED_SETUP_EXE));
    else
        EXPECT_FALSE(std::filesystem::exists(installedSetup));
}

void WaitForFile(const std::function<bool()>& ready) {
    // Polls every millisecond, up to 20000 times (about 20 seconds), and returns either way; the
    // caller checks ready() again.
    for (int i = 0; i < 20000 && !ready(); ++i) {
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

// A signal mid-run: exit 130 and no partial file left behind. The run is
// stopped the moment its file appears, so that the signal surely comes
// while it works.
TEST(VxpackCli, InterruptionLeavesNoPartialFile) {
    TempDir in;
    // Letters compress slowly at the best level; zeros expand quickly into
    // a large file.
    WriteBytes(in.Path() / "setup.exe", testing::Text(24 << 20));
    TempDir pkgDir;
    testing::WritePackage(pkgDir.Path(),
                          FixturePackage{{{"small", testing::Text(100)}, {"zeros", Bytes(256 << 20, 0)}}});
    // SIGINT into a new folder, SIGTERM over an earlier package.
    for (const int signal : {SIGINT, SIGTERM}) {
        TempDir work;
        const fs::path dist = work.Path() / "dist";
        if (signal == SIGTERM) {
            fs::create_directory(dist);
            testing::WritePackage(dist, FixturePackage{{{"old.txt", testing::Text(10)}}});
        }
        const auto before = Snapshot(dist);
        Running create({"create", in.Path().string(), dist.string(), "--title", "T", "-q"});
        // Any file beyond those already in the folder is the run's temporary data file.
        const auto temporary = [&] { return Snapshot(dist).size() > before.size(); };
        WaitForFile(temporary);
        // The process is frozen before the check, so the temporary file cannot vanish between the
        // check and the signal. The signal stays pending until SIGCONT lets the program handle it.
        kill(create.Pid(), SIGSTOP);
        EXPECT_TRUE(temporary()) << signal;  // its temporary data file
        kill(create.Pid(), signal);
        kill(create.Pid(), SIGCONT);
        const Outcome created = create.Finish();
        EXPECT_EQ(created.Code, 130) << signal << ": " << created.Err;
        EXPECT_TRUE(Has(created.Err, "interrupted")) << created.Err;
        EXPECT_EQ(Snapshot(dist), before) << signal;
        // For SIGINT the run had made dist itself and must remove it; for SIGTERM dist held the
        // earlier package and stays.
        EXPECT_EQ(fs::exists(dist), signal == SIGTERM);  // a folder it made is gone too

        // The file being expanded is written under a hidden temporary name.
        const fs::path out = work.Path() / "out";
        const auto writing = [&] {
            std::error_code none;
            for (const auto& item : fs::directory_iterator(out, none))
                if (item.path().filename().string().rfind(".zeros.vxpack-", 0) == 0) return true;
            return false;
        };
        Running extract({"extract", pkgDir.Path().string(), "-d", out.string()});
        WaitForFile(writing);
        kill(extract.Pid(), SIGSTOP);
        EXPECT_TRUE(writing());
        kill(extract.Pid(), signal);
        kill(extract.Pid(), SIGCONT);
        const Outcome extracted = extract.Finish();
        EXPECT_EQ(extracted.Code, 130) << signal << ": " << extracted.Err;
        // Only the file complete and verified before the signal is left.
        EXPECT_EQ(Snapshot(out), (std::map<std::string, Bytes>{{"small", testing::Text(100)}})) << signal;
    }
}

}  // namespace
}  // namespace vx
