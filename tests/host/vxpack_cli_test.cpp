// The vxpack program as a user runs it: round trips, refusals, the audit
// of damaged media, interruption, exit codes and messages.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/medium_fixture.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/vxpack_program.hpp"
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
using testing::Running;
using testing::Snapshot;
using testing::TempDir;
using testing::Utf8;
using testing::Vxpack;
using testing::WriteBytes;

// A folder of files to pack: a Chinese name, an empty file, sizes on the
// inflater's buffer boundaries, the second stage.
struct Inputs {
    TempDir dir;
    Inputs() {
        WriteBytes(dir.path() / "setup.exe", testing::Noise(70000));
        WriteBytes(dir.path() / Utf8(u8"中文说明.txt"), testing::Text(5000));
        WriteBytes(dir.path() / "empty", {});
        WriteBytes(dir.path() / "block", testing::Text(2 * 16384));
        WriteBytes(dir.path() / "noise", testing::Noise(16384));
    }
};

TEST(VxpackCli, CreateTestListExtractRoundTrip) {
    Inputs inputs;
    TempDir work;
    const std::string pkg = (work.path() / "pkg").string();
    const std::string out = (work.path() / "out").string();
    WriteBytes(work.path() / "boot.exe", testing::PeProgram());
    WriteBytes(work.path() / "splash.bmp", testing::Bitmap(427, 273));
    WriteBytes(work.path() / "splash16.bmp", testing::Bitmap(427, 273, 8));
    Outcome created = Vxpack({"create", inputs.dir.path().string(), pkg, "--title", Utf8(u8"示例安装"), "--setup-exe",
                              (work.path() / "boot.exe").string(), "--splash", (work.path() / "splash.bmp").string(),
                              "--splash16", (work.path() / "splash16.bmp").string()});
    ASSERT_EQ(created.code, 0) << created.err;
    // The title and names are stored in code page 936.
    const Bytes library = ReadBytes(work.path() / "pkg" / "_SETUP.LIB");
    EXPECT_EQ(std::string(library.begin() + 296, library.begin() + 304), "\xCA\xBE\xC0\xFD\xB0\xB2\xD7\xB0");
    EXPECT_EQ(ReadBytes(work.path() / "pkg" / "Setup.exe"), testing::PeProgram());
    EXPECT_EQ(ReadBytes(work.path() / "pkg" / "Setup.bmp"), testing::Bitmap(427, 273));
    EXPECT_EQ(ReadBytes(work.path() / "pkg" / "Setup16.bmp"), testing::Bitmap(427, 273, 8));
    // Nothing but the medium's own files: the temporary ones are gone.
    EXPECT_EQ(Snapshot(pkg).size(), 6u);

    const Outcome tested = Vxpack({"test", pkg, "--strict"});
    EXPECT_EQ(tested.code, 0) << tested.err;
    EXPECT_FALSE(Has(tested.err, "warning")) << tested.err;
    const Outcome listed = Vxpack({"list", pkg, "--test", "--json"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_TRUE(Has(listed.out, Utf8(u8"\"title\": \"示例安装\""))) << listed.out;
    EXPECT_TRUE(Has(listed.out, Utf8(u8"{\"name\": \"中文说明.txt\", \"compressed\": "))) << listed.out;
    EXPECT_TRUE(Has(listed.out, "\"expanded\": 32768")) << listed.out;
    // The checksum is named and written as in the text listing.
    const std::string emptyChecksum = "\"adler32\": \"00000001\", \"status\": \"ok\"";
    EXPECT_TRUE(Has(listed.out, emptyChecksum)) << listed.out;
    EXPECT_TRUE(Has(Vxpack({"list", pkg}).out, "00000001  empty")) << Vxpack({"list", pkg}).out;

    const Outcome extracted = Vxpack({"extract", pkg, "-d", out, "-v"});
    ASSERT_EQ(extracted.code, 0) << extracted.err;
    EXPECT_TRUE(Has(extracted.out, "noise\n")) << extracted.out;  // -v names each file
    EXPECT_EQ(Snapshot(inputs.dir.path()), Snapshot(out));

    // Never overwrites unless asked.
    const Outcome again = Vxpack({"extract", pkg, "-d", out});
    EXPECT_EQ(again.code, 3);
    EXPECT_TRUE(Has(again.err, "already exists")) << again.err;
    EXPECT_EQ(Vxpack({"extract", pkg, "-d", out, "--overwrite"}).code, 0);
}

// The package depends on the files alone: one job or two, a file small
// enough to compress whole or one large enough to stream.
TEST(VxpackCli, OneAndTwoJobsGiveByteIdenticalPackages) {
    Inputs inputs;
    for (int i = 0; i < 12; ++i)
        WriteBytes(inputs.dir.path() / ("text" + std::to_string(i)), testing::Text(40000 + 777 * i, i));
    Bytes large = testing::Noise(static_cast<std::size_t>(tool::kStreamedAbove) + 5000);
    std::fill(large.begin() + 100000, large.begin() + 2000000, 'z');  // something to compress
    WriteBytes(inputs.dir.path() / "large", large);
    TempDir work;
    for (const char* jobs : {"1", "2"}) {
        const Outcome created = Vxpack(
            {"create", inputs.dir.path().string(), (work.path() / jobs).string(), "--title", "T", "-q", "-j", jobs});
        ASSERT_EQ(created.code, 0) << created.err;
    }
    for (const char* file : {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"})
        EXPECT_TRUE(ReadBytes(work.path() / "1" / file) == ReadBytes(work.path() / "2" / file)) << file;
    const Outcome tested = Vxpack({"test", (work.path() / "2").string()});
    EXPECT_EQ(tested.code, 0) << tested.err;
    EXPECT_TRUE(Has(tested.err, "ok: 18 entries")) << tested.err;
}

TEST(VxpackCli, PackageFilesAreFoundWhateverTheirCase) {
    TempDir pkg;
    testing::WritePackage(pkg.path(), FixturePackage{{{"a.txt", testing::Text(10)}}}, "_setup.lst", "_Setup.Z",
                          "_SETUP.lib");
    const Outcome listed = Vxpack({"list", pkg.path().string()});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_TRUE(Has(listed.out, "a.txt"));
}

TEST(VxpackCli, UsageErrorsExitWithOne) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"create", dir.path().string()},
        {"create", dir.path().string(), (dir.path() / "o").string()},  // no title
        {"create", dir.path().string(), (dir.path() / "o").string(), "--title", "T", "-j", "0"},
        {"create", dir.path().string(), (dir.path() / "o").string(), "--title", "T", "-jx"},
        {"list"},
        {"extract", dir.path().string()},  // no -d
        {"test", dir.path().string(), "--bogus"},
    };
    for (const auto& args : cases) {
        const Outcome outcome = Vxpack(args);
        EXPECT_EQ(outcome.code, 1) << (args.empty() ? "" : args.back()) << ": " << outcome.err;
        EXPECT_FALSE(outcome.err.empty());
    }
    for (const char* command : {"create", "list", "test", "extract"}) {
        const Outcome help = Vxpack({command, "--help", "-q", "-v"});  // -q and -v are every command's
        EXPECT_EQ(help.code, 0) << command << ": " << help.err;
        EXPECT_TRUE(Has(help.out, std::string("usage: vxpack ") + command));
        EXPECT_TRUE(Has(help.out, "130 interrupted")) << command;
    }
    const Outcome version = Vxpack({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("vxpack 1.")) << version.out;
}

// Every refusal in one run, exit 1, and an output folder left exactly as
// it was: here it holds an earlier package.
TEST(VxpackCli, CreateReportsEveryBadInputAndLeavesTheOutputUntouched) {
    TempDir inputs;
    TempDir work;
    struct Case {
        std::function<void(const fs::path& dir)> make;
        std::string message;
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
             for (const char* name : {"Read.me", "READ.ME", "read.me"}) WriteBytes(d / name, {});
         },
         "'READ.ME' and 'Read.me' differ only in letter case"},
        {[](const fs::path&) {}, "'READ.ME' and 'read.me' differ"},
        {[](const fs::path&) {}, "'Read.me' and 'read.me' differ"},
        {[](const fs::path& d) { fs::create_directory(d / "plugins"); }, "'plugins': a sub-folder"},
        {[](const fs::path& d) { fs::create_symlink("gone", d / "link"); },
         "'link': a symbolic link to 'gone', which does not exist"},
        {[](const fs::path&) {}, "--setup-exe '/nonexistent/Setup.exe': no such file or directory"},
        {[](const fs::path&) {}, "--splash16 '" + (work.path() / "splash.png").string() + "': a PNG picture"},
        {[](const fs::path&) {}, "the title is 300 bytes in code page 936, more than 260"},
    };
    if (geteuid() != 0) {  // root reads every file
        cases.push_back({[](const fs::path& d) {
                             WriteBytes(d / "secret", {1});
                             fs::permissions(d / "secret", fs::perms::none);
                         },
                         "'secret': cannot be read: permission denied"});
    }
    Bytes png(64, 0);
    png[0] = 0x89, png[1] = 'P', png[2] = 'N', png[3] = 'G';
    WriteBytes(work.path() / "splash.png", png);
    WriteBytes(inputs.path() / "setup.exe", testing::Text(10));
    for (const auto& c : cases) c.make(inputs.path());
    const fs::path out = work.path() / "dist";
    fs::create_directory(out);
    testing::WritePackage(out, FixturePackage{{{"old.txt", testing::Text(10)}}});
    const auto before = Snapshot(out);

    const Outcome created =
        Vxpack({"create", inputs.path().string(), out.string(), "--title", std::string(300, 't'), "--setup-exe",
                "/nonexistent/Setup.exe", "--splash16", (work.path() / "splash.png").string()});
    EXPECT_EQ(created.code, 1);
    for (const auto& c : cases) EXPECT_TRUE(Has(created.err, c.message)) << c.message << "\n" << created.err;
    EXPECT_FALSE(Has(created.err, "system error")) << created.err;
    EXPECT_EQ(Snapshot(out), before);
}

// A second run must not pack the first run's package.
TEST(VxpackCli, CreateRefusesAnOutputFolderInsideItsInput) {
    Inputs inputs;
    const fs::path in = inputs.dir.path();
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
        EXPECT_EQ(created.code, 1) << c.out;
        EXPECT_TRUE(Has(created.err, c.message)) << created.err;
        EXPECT_EQ(Snapshot(in), before) << c.out;
    }
}

// A sound medium beside which to break one thing at a time.
struct Medium {
    TempDir dir;
    explicit Medium(const FixturePackage& package) {
        testing::WritePackage(dir.path(), package);
        WriteBytes(dir.path() / "Setup.exe", testing::PeProgram());
    }
    fs::path operator/(const char* name) const { return dir.path() / name; }
};

void Truncate(const fs::path& path, std::uintmax_t size) { fs::resize_file(path, size); }
void Append(const fs::path& path, const Bytes& bytes) {
    Bytes all = ReadBytes(path);
    all.insert(all.end(), bytes.begin(), bytes.end());
    WriteBytes(path, all);
}

// Each fault the audit knows; test and list --test report it as damage
// (exit 2) naming the file, the entry and the fault.
TEST(VxpackCli, TestReportsEveryDamageOfTheMedium) {
    const Bytes contents = testing::Text(40000);
    const auto sound = [&] {
        std::vector<FixtureEntry> entries;
        for (int i = 0; i < 40; ++i) entries.push_back(FixtureEntry{"file" + std::to_string(i), testing::Text(300, i)});
        entries.push_back(FixtureEntry{"setup.exe", contents});
        return FixturePackage{entries};
    };
    // The stream of "cut" without its last two trailer bytes, listed so:
    // the bootstrapper accepts it (its checksum matches).
    Bytes cutStream = testing::ZlibCompress(contents);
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
                         FixtureEntry{"b", contents}.withChecksum(7),
                         FixtureEntry{"setup.exe", contents}.withChecksum(8)}},
         {},
         {"_SETUP.LST: entry 2 'b': the checksum does not match (list 00000007",
          "_SETUP.LST: entry 3 'setup.exe': the checksum does not match (list 00000008"}},
        {"damaged stream",
         FixturePackage{{FixtureEntry{"setup.exe", contents}.withStream({0x78, 0x9c, 0x07, 0x00})}},
         {},
         {"entry 1 'setup.exe': the compressed stream is damaged"}},
        {"stream cut inside its trailer",
         FixturePackage{{FixtureEntry{"setup.exe", contents}.withStream(cutStream)}},
         {},
         {"entry 1 'setup.exe': its stream is cut short"}},
        {"names Setup.exe refuses",
         FixturePackage{{{"setup.exe", contents},
                         {"../evil", contents},
                         {"_SETUP.LIB", contents},
                         FixtureEntry{std::string(90, 'x'), contents}.withNameLength(90)}},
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
    };
    std::vector<std::string> all;
    for (const auto& c : cases) {
        Medium medium(c.package);
        if (c.damage) c.damage(medium);
        const Outcome tested = Vxpack({"test", medium.dir.path().string()});
        EXPECT_EQ(tested.code, 2) << c.name << ": " << tested.err;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(Has(tested.err, message)) << c.name << ": " << message << "\n" << tested.err;
        const Outcome listed = Vxpack({"list", medium.dir.path().string(), "--test", "--json"});
        EXPECT_EQ(listed.code, 2) << c.name;
        EXPECT_TRUE(Has(listed.out, "\"exit\": 2,\n \"error\": {\"message\": \"damaged package: "))
            << c.name << ": " << listed.out;
    }
}

// Several faults in one medium: every one is reported in the same run,
// and the listing gives each entry's status.
TEST(VxpackCli, TestReportsAllProblemsAtOnce) {
    const Bytes contents = testing::Text(40000);
    Medium medium(FixturePackage{{{"setup.exe", contents},
                                  FixtureEntry{"b", contents}.withChecksum(7),
                                  {"B", contents},
                                  FixtureEntry{"c", contents}.withStream({0x78, 0x9c, 0x07, 0x00}),
                                  {"d", contents}},
                                 {},
                                 Bytes{9, 9}});
    fs::remove(medium / "_SETUP.LIB");
    const Outcome tested = Vxpack({"test", medium.dir.path().string(), "-q"});
    EXPECT_EQ(tested.code, 2);
    for (const char* message :
         {"_SETUP.LIB is missing", "entry 2 'b': the checksum does not match",
          "entry 3 'B': its name equals that of entry 2 'b'", "entry 4 'c': the compressed stream is damaged",
          "_SETUP.z: 2 bytes after the last entry's stream", "5 problems found"})
        EXPECT_TRUE(Has(tested.err, message)) << message << "\n" << tested.err;

    const Outcome listed = Vxpack({"list", medium.dir.path().string(), "--test", "--json"});
    EXPECT_EQ(listed.code, 2);
    EXPECT_TRUE(Has(listed.out, "\"title\": null")) << listed.out;
    EXPECT_TRUE(Has(listed.out, "{\"name\": \"d\", \"compressed\": ")) << listed.out;  // the entries after the damage
    EXPECT_TRUE(Has(listed.out, "\"status\": \"damaged\", \"problems\": [\"the compressed stream is damaged"))
        << listed.out;
    EXPECT_TRUE(Has(listed.out, "\"expanded\": 40000, \"adler32\"")) << listed.out;
}

// Beside the package: warnings, exit 0, unless --strict makes them damage.
TEST(VxpackCli, TestWarnsAboutTheMediumAndStrictMakesItDamage) {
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
        const Outcome tested = Vxpack({"test", medium.dir.path().string()});
        EXPECT_EQ(tested.code, 0) << c.name << ": " << tested.err;
        EXPECT_TRUE(Has(tested.err, std::string("warning: ") + c.message)) << c.name << ": " << tested.err;
        const Outcome strict = Vxpack({"test", medium.dir.path().string(), "--strict"});
        EXPECT_EQ(strict.code, 2) << c.name << ": " << strict.err;
        EXPECT_TRUE(Has(strict.err, std::string("damaged (--strict): ") + c.message)) << c.name << ": " << strict.err;
    }
}

// extract stops at the first damaged entry and leaves no unverified file.
TEST(VxpackCli, ExtractOfDamagedPackagesExitsWithTwo) {
    const Bytes contents = testing::Text(40000);
    const struct {
        const char* name;
        FixturePackage package;
        std::string message;
    } cases[] = {
        {"checksum",
         FixturePackage{{FixtureEntry{"ok.txt", contents}, FixtureEntry{"bad.txt", contents}.withChecksum(1)}},
         "entry 2 'bad.txt': the checksum does not match"},
        {"stream", FixturePackage{{FixtureEntry{"bad.bin", contents}.withStream({0x78, 0x9c, 0x07, 0x00})}},
         "entry 1 'bad.bin': the compressed stream is damaged"},
        {"short data", FixturePackage{{FixtureEntry{"cut.txt", contents}.withCompressedSize(1 << 20)}},
         "entry 1 'cut.txt': the data file ends inside"},
        {"unsafe name", FixturePackage{{FixtureEntry{"../evil", contents}}},
         "entry 1 '../evil': the name holds a path separator"},
        {"count", FixturePackage{{FixtureEntry{"a", contents}}, 3u}, "entry 2: the list file ends"},
    };
    for (const auto& c : cases) {
        TempDir pkg;
        testing::WritePackage(pkg.path(), c.package);
        TempDir out;
        const Outcome extracted = Vxpack({"extract", pkg.path().string(), "-d", out.path().string()});
        EXPECT_EQ(extracted.code, 2) << c.name;
        EXPECT_TRUE(Has(extracted.err, c.message)) << c.name << ": " << extracted.err;
        for (const auto& item : fs::directory_iterator(out.path()))
            EXPECT_EQ(item.path().filename().string(), "ok.txt") << c.name;  // only files that passed their check stay
        EXPECT_FALSE(fs::exists(out.path().parent_path() / "evil"));
    }
    // Without its title the medium does not start, whatever the files.
    TempDir pkg;
    testing::WritePackage(pkg.path(), FixturePackage{{{"a", contents}}});
    fs::remove(pkg.path() / "_SETUP.LIB");
    TempDir out;
    const Outcome extracted = Vxpack({"extract", pkg.path().string(), "-d", out.path().string()});
    EXPECT_EQ(extracted.code, 2);
    EXPECT_TRUE(Has(extracted.err, "_SETUP.LIB is missing")) << extracted.err;
}

TEST(VxpackCli, NotAPackageFolderIsAnIoErrorWithItsFix) {
    TempDir empty;
    for (const char* command : {"list", "test"}) {
        const Outcome outcome = Vxpack({command, empty.path().string()});
        EXPECT_EQ(outcome.code, 3) << command;
        EXPECT_TRUE(Has(outcome.err, "not a package folder: no _SETUP.LST in '" + empty.path().string() + "'"))
            << outcome.err;
    }
    const Outcome listed = Vxpack({"list", (empty.path() / "none").string(), "--json"});
    EXPECT_EQ(listed.code, 3);
    EXPECT_TRUE(Has(listed.out, "{\"error\": {\"message\": \"'")) << listed.out;
    EXPECT_TRUE(Has(listed.out, "\"exit\": 3}}")) << listed.out;
}

// The system's refusals in words, with the path, never a bare number.
TEST(VxpackCli, SystemErrorsAreWordsWithThePath) {
    Inputs inputs;
    TempDir work;
    WriteBytes(work.path() / "file", {1});
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"create", inputs.dir.path().string(), (work.path() / "file").string(), "--title", "T"},
         "cannot write _SETUP.z into '" + (work.path() / "file").string() + "': not a directory"},
        {{"create", inputs.dir.path().string(), (work.path() / "file" / "out").string(), "--title", "T"},
         "'" + (work.path() / "file" / "out").string() + "': not a directory"},
        {{"extract", inputs.dir.path().string(), "-d", (work.path() / "x").string()},
         "not a package folder: no _SETUP.LST in '" + inputs.dir.path().string() + "'"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Vxpack(c.args);
        EXPECT_EQ(outcome.code, 3) << c.message;
        EXPECT_TRUE(Has(outcome.err, c.message)) << c.message << "\n" << outcome.err;
        EXPECT_FALSE(Has(outcome.err, "system error")) << outcome.err;
    }
}

void WaitForFile(const std::function<bool()>& ready) {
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
    WriteBytes(in.path() / "setup.exe", testing::Text(24 << 20));
    TempDir pkgDir;
    testing::WritePackage(pkgDir.path(),
                          FixturePackage{{{"small", testing::Text(100)}, {"zeros", Bytes(256 << 20, 0)}}});
    // SIGINT into a new folder, SIGTERM over an earlier package.
    for (const int signal : {SIGINT, SIGTERM}) {
        TempDir work;
        const fs::path dist = work.path() / "dist";
        if (signal == SIGTERM) {
            fs::create_directory(dist);
            testing::WritePackage(dist, FixturePackage{{{"old.txt", testing::Text(10)}}});
        }
        const auto before = Snapshot(dist);
        Running create({"create", in.path().string(), dist.string(), "--title", "T", "-q"});
        const auto temporary = [&] { return Snapshot(dist).size() > before.size(); };
        WaitForFile(temporary);
        kill(create.pid(), SIGSTOP);
        EXPECT_TRUE(temporary()) << signal;  // its temporary data file
        kill(create.pid(), signal);
        kill(create.pid(), SIGCONT);
        const Outcome created = create.finish();
        EXPECT_EQ(created.code, 130) << signal << ": " << created.err;
        EXPECT_TRUE(Has(created.err, "interrupted")) << created.err;
        EXPECT_EQ(Snapshot(dist), before) << signal;
        EXPECT_EQ(fs::exists(dist), signal == SIGTERM);  // a folder it made is gone too

        // The file being expanded is written under a hidden temporary name.
        const fs::path out = work.path() / "out";
        const auto writing = [&] {
            std::error_code none;
            for (const auto& item : fs::directory_iterator(out, none))
                if (item.path().filename().string().rfind(".zeros.vxpack-", 0) == 0) return true;
            return false;
        };
        Running extract({"extract", pkgDir.path().string(), "-d", out.string()});
        WaitForFile(writing);
        kill(extract.pid(), SIGSTOP);
        EXPECT_TRUE(writing());
        kill(extract.pid(), signal);
        kill(extract.pid(), SIGCONT);
        const Outcome extracted = extract.finish();
        EXPECT_EQ(extracted.code, 130) << signal << ": " << extracted.err;
        // Only the file complete and verified before the signal is left.
        EXPECT_EQ(Snapshot(out), (std::map<std::string, Bytes>{{"small", testing::Text(100)}})) << signal;
    }
}

}  // namespace
}  // namespace vx
