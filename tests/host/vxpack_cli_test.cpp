// The vxpack program as a user runs it: round trips, refusals, exit codes
// and messages.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The tool reads and prints UTF-8, while plain literals here are held in
// code page 936 like every text of the program.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs build/host/vxpack with args; its output goes through files.
Outcome Vxpack(const std::vector<std::string>& args) {
    TempDir capture;
    const std::string outPath = (capture.path() / "out").string();
    const std::string errPath = (capture.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {VXPACK_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, VXPACK_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadText(outPath);
    outcome.err = ReadText(errPath);
    return outcome;
}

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
    Outcome created = Vxpack({"create", inputs.dir.path().string(), pkg, "--title", Utf8(u8"示例安装")});
    ASSERT_EQ(created.code, 0) << created.err;
    for (const char* name : {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"}) EXPECT_TRUE(fs::exists(work.path() / "pkg" / name));
    // The title and names are stored in code page 936.
    const Bytes library = ReadBytes(work.path() / "pkg" / "_SETUP.LIB");
    EXPECT_EQ(std::string(library.begin() + 296, library.begin() + 304), "\xCA\xBE\xC0\xFD\xB0\xB2\xD7\xB0");

    EXPECT_EQ(Vxpack({"test", pkg}).code, 0);
    const Outcome listed = Vxpack({"list", pkg, "--test", "--json"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find(Utf8(u8"\"title\": \"示例安装\"")), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(Utf8(u8"{\"name\": \"中文说明.txt\", \"compressed\": ")), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"expanded\": 32768"), std::string::npos) << listed.out;

    const Outcome extracted = Vxpack({"extract", pkg, "-d", out});
    ASSERT_EQ(extracted.code, 0) << extracted.err;
    for (const auto& item : fs::directory_iterator(inputs.dir.path()))
        EXPECT_TRUE(ReadBytes(item.path()) == ReadBytes(fs::path(out) / item.path().filename())) << item.path();
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 5);

    // Never overwrites unless asked.
    const Outcome again = Vxpack({"extract", pkg, "-d", out});
    EXPECT_EQ(again.code, 3);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_EQ(Vxpack({"extract", pkg, "-d", out, "--overwrite"}).code, 0);
}

TEST(VxpackCli, SameInputGivesByteIdenticalPackages) {
    Inputs inputs;
    TempDir work;
    for (const char* name : {"a", "b"})
        ASSERT_EQ(Vxpack({"create", inputs.dir.path().string(), (work.path() / name).string(), "--title", "T", "-q"}).code, 0);
    for (const char* file : {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"})
        EXPECT_TRUE(ReadBytes(work.path() / "a" / file) == ReadBytes(work.path() / "b" / file)) << file;
}

TEST(VxpackCli, SetupExeIsCopiedAndItsAbsenceOnlyWarned) {
    TempDir inputs;
    WriteBytes(inputs.path() / "readme.txt", testing::Text(100));
    TempDir work;
    WriteBytes(work.path() / "boot.exe", Bytes{'M', 'Z'});
    const Outcome created = Vxpack({"create", inputs.path().string(), (work.path() / "dist").string(), "--title", "T",
                                    "--setup-exe", (work.path() / "boot.exe").string()});
    EXPECT_EQ(created.code, 0);
    EXPECT_NE(created.err.find("warning"), std::string::npos) << created.err;
    EXPECT_EQ(ReadBytes(work.path() / "dist" / "Setup.exe"), (Bytes{'M', 'Z'}));
}

TEST(VxpackCli, PackageFilesAreFoundWhateverTheirCase) {
    TempDir pkg;
    testing::WritePackage(pkg.path(), testing::FixturePackage{{{"a.txt", testing::Text(10)}}}, "_setup.lst",
                          "_Setup.Z", "_SETUP.lib");
    const Outcome listed = Vxpack({"list", pkg.path().string()});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("a.txt"), std::string::npos);
}

TEST(VxpackCli, UsageErrorsExitWithOne) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"create", dir.path().string()},
        {"create", dir.path().string(), (dir.path() / "o").string()},  // no title
        {"create", dir.path().string(), (dir.path() / "o").string(), "--title", std::string(261, 't')},
        {"list"},
        {"extract", dir.path().string()},  // no -d
        {"test", dir.path().string(), "--bogus"},
    };
    for (const auto& args : cases) {
        const Outcome outcome = Vxpack(args);
        EXPECT_EQ(outcome.code, 1) << (args.empty() ? "" : args[0]) << ": " << outcome.err;
        EXPECT_FALSE(outcome.err.empty());
    }
    for (const char* command : {"create", "list", "test", "extract"}) {
        const Outcome help = Vxpack({command, "--help"});
        EXPECT_EQ(help.code, 0);
        EXPECT_NE(help.out.find(std::string("usage: vxpack ") + command), std::string::npos);
    }
}

TEST(VxpackCli, InputThatCannotFormAPackageExitsWithTwo) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(81, 'n'), "more than 80"},
        {std::string(56, 'a') + Utf8(u8"中文中文中文中文中文中文中"), "more than 80"},  // 82 bytes in 936
        {Utf8(u8"emoji-😀.txt"), "code page 936"},
        {"con.txt", "device name"},
        {"ends.", "dot"},
    };
    for (const auto& [name, message] : cases) {
        TempDir inputs;
        WriteBytes(inputs.path() / name, testing::Text(10));
        TempDir out;
        const Outcome created = Vxpack({"create", inputs.path().string(), out.path().string(), "--title", "T", "-q"});
        EXPECT_EQ(created.code, 2) << name;
        EXPECT_NE(created.err.find(message), std::string::npos) << created.err;
    }
}

// A damaged or unsafe package: exit 2, the message names the entry and the
// fault, and extraction leaves no unverified file behind.
TEST(VxpackCli, DamagedPackagesExitWithTwo) {
    using testing::FixtureEntry;
    using testing::FixturePackage;
    const Bytes contents = testing::Text(40000);
    const struct {
        const char* name;
        FixturePackage package;
        std::string message;
    } cases[] = {
        {"checksum", FixturePackage{{FixtureEntry{"ok.txt", contents}, FixtureEntry{"bad.txt", contents}.withChecksum(1)}},
         "entry 2 'bad.txt': the checksum does not match"},
        {"stream", FixturePackage{{FixtureEntry{"bad.bin", contents}.withStream({0x78, 0x9c, 0x07, 0x00})}},
         "entry 1 'bad.bin': the compressed stream is damaged"},
        {"short data", FixturePackage{{FixtureEntry{"cut.txt", contents}.withCompressedSize(1 << 20)}},
         "entry 1 'cut.txt': the data file ends inside"},
        {"unsafe name", FixturePackage{{FixtureEntry{"../evil", contents}}}, "entry 1 '../evil': the name holds a path separator"},
        {"count", FixturePackage{{FixtureEntry{"a", contents}}, 3u}, "entry 2: the list file ends"},
    };
    for (const auto& c : cases) {
        TempDir pkg;
        testing::WritePackage(pkg.path(), c.package);
        const Outcome tested = Vxpack({"test", pkg.path().string()});
        EXPECT_EQ(tested.code, 2) << c.name;
        EXPECT_NE(tested.err.find(c.message), std::string::npos) << c.name << ": " << tested.err;

        TempDir out;
        const Outcome extracted = Vxpack({"extract", pkg.path().string(), "-d", out.path().string()});
        EXPECT_EQ(extracted.code, 2) << c.name;
        EXPECT_NE(extracted.err.find(c.message), std::string::npos) << c.name << ": " << extracted.err;
        for (const auto& item : fs::directory_iterator(out.path())) {
            const std::string name = item.path().filename().string();
            EXPECT_EQ(name, "ok.txt") << c.name;  // only files that passed their check stay
        }
        EXPECT_FALSE(fs::exists(out.path().parent_path() / "evil"));
    }
}

TEST(VxpackCli, MissingPackageIsAnIoError) {
    TempDir empty;
    const Outcome listed = Vxpack({"list", empty.path().string()});
    EXPECT_EQ(listed.code, 3);
    EXPECT_NE(listed.err.find("_setup.lib"), std::string::npos) << listed.err;
    EXPECT_EQ(Vxpack({"test", empty.path().string()}).code, 3);
}

}  // namespace
}  // namespace vx
