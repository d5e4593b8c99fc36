// vxpack against what a hostile or unlucky folder does to it: links planted
// at output names, a list swapped while it is read, a disk that fills up,
// an output medium with leftovers of earlier builds, damaged and huge
// media.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "package/extraction.hpp"
#include "package/facts.hpp"
#include "support/medium_fixture.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/vxpack_program.hpp"
#include "vxpack/staged_output.hpp"
#include "vxpack/wait_estimate.hpp"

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
using testing::Shell;
using testing::Snapshot;
using testing::TempDir;
using testing::Utf8;
using testing::Vxpack;
using testing::WriteBytes;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every path under dir, links not followed.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(dir)) paths.push_back(fs::relative(item.path(), dir).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// --- extract writes through no link ------------------------------------

struct PlantedLink {
    const char* Name;
    bool Dangling;   // the link points at a name outside -d that does not exist
    bool Overwrite;  // extract --overwrite
};

class ExtractBesideALink : public ::testing::TestWithParam<PlantedLink> {};

// out/readme.txt is a link to ../outside/victim.txt (or to a file there that
// does not exist): nothing outside -d is written or created, with or
// without --overwrite; --overwrite replaces the link itself.
TEST_P(ExtractBesideALink, NeverWritesOutsideTheFolder) {
    const PlantedLink& c = GetParam();
    const Bytes contents = testing::Text(30000);
    TempDir work;
    const fs::path pkg = work.Path() / "pkg";
    const fs::path out = work.Path() / "out";
    const fs::path outside = work.Path() / "outside";
    fs::create_directories(pkg);
    fs::create_directories(out);
    fs::create_directories(outside);
    testing::WritePackage(pkg, FixturePackage{{{"a.txt", testing::Text(100)}, {"readme.txt", contents}}});
    const Bytes victim = testing::Text(50, 9);
    if (!c.Dangling) WriteBytes(outside / "victim.txt", victim);
    fs::create_symlink("../outside/victim.txt", out / "readme.txt");

    std::vector<std::string> args = {"extract", pkg.string(), "-d", out.string()};
    if (c.Overwrite) args.push_back("--overwrite");
    const Outcome extracted = Vxpack(args);

    // Outside -d everything is as it was.
    EXPECT_EQ(Snapshot(outside), c.Dangling ? (std::map<std::string, Bytes>{})
                                            : (std::map<std::string, Bytes>{{"victim.txt", victim}}));
    if (c.Overwrite) {
        ASSERT_EQ(extracted.Code, 0) << extracted.Err;
        EXPECT_FALSE(fs::is_symlink(out / "readme.txt"));
        EXPECT_EQ(ReadBytes(out / "readme.txt"), contents);
    } else {
        EXPECT_EQ(extracted.Code, 1) << extracted.Err;
        EXPECT_TRUE(Has(extracted.Err, "readme.txt' already exists (use --overwrite to replace it)")) << extracted.Err;
        EXPECT_TRUE(fs::is_symlink(out / "readme.txt"));
    }
    // No temporary file stays behind, whatever happened.
    for (const std::string& path : Tree(out)) EXPECT_FALSE(tool::IsTemporaryName(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Links, ExtractBesideALink,
                         ::testing::Values(PlantedLink{"ToAFile", false, false},
                                           PlantedLink{"ToAFileOverwrite", false, true},
                                           PlantedLink{"Dangling", true, false},
                                           PlantedLink{"DanglingOverwrite", true, true}),
                         [](const auto& param) { return std::string(param.param.Name); });

// The list swapped back and forth while extract runs: one list names
// victim.txt, the other ../victim.txt with the same stream. Whichever it
// reads, extract never removes or writes anything outside -d.
TEST(VxpackSafety, AListSwappedWhileExtractRunsCannotReachOutside) {
    const Bytes contents = testing::Text(2000);
    TempDir work;
    const fs::path pkg = work.Path() / "pkg";
    const fs::path lists = work.Path() / "lists";
    fs::create_directories(pkg);
    fs::create_directories(lists);
    testing::WritePackage(lists, FixturePackage{{{"../victim.txt", contents}}});
    fs::rename(lists / "_SETUP.LST", lists / "evil");
    testing::WritePackage(pkg, FixturePackage{{{"victim.txt", contents}}});
    fs::copy_file(pkg / "_SETUP.LST", lists / "good");
    const Bytes precious = testing::Text(77, 3);
    WriteBytes(work.Path() / "victim.txt", precious);
    const std::vector<std::string> before = Tree(work.Path());

    // Joined however the test ends.
    std::jthread swapper([&](std::stop_token stop) {
        for (bool evil = true; !stop.stop_requested(); evil = !evil) {
            std::error_code ignored;
            fs::copy_file(lists / (evil ? "evil" : "good"), pkg / "next", fs::copy_options::overwrite_existing, ignored);
            fs::rename(pkg / "next", pkg / "_SETUP.LST", ignored);
        }
    });
    int refused = 0;
    int extracted = 0;
    for (int run = 0; run < 120 && !::testing::Test::HasFailure(); ++run) {
        const fs::path out = work.Path() / "out";
        const Outcome outcome = Vxpack({"extract", pkg.string(), "-d", out.string(), "-q"});
        EXPECT_TRUE(outcome.Code == 0 || outcome.Code == 2) << outcome.Err;
        (outcome.Code == 0 ? extracted : refused) += 1;
        const fs::path victim = work.Path() / "victim.txt";
        EXPECT_EQ(fs::exists(victim) ? ReadBytes(victim) : Bytes{}, precious) << "run " << run << ": " << outcome.Err;
        fs::remove_all(out);
    }
    swapper.request_stop();
    swapper.join();
    std::error_code ignored;
    fs::remove(pkg / "next", ignored);
    EXPECT_EQ(Tree(work.Path()), before);
    // Both lists were seen, so the runs did meet the swap.
    EXPECT_GT(refused, 0);
    EXPECT_GT(extracted, 0);
}

// The mount namespace in which a tmpfs may be mounted by this user, as the
// Windows reliability suites get theirs; empty when there is none.
std::vector<std::string> MountNamespace() {
    const std::vector<std::vector<std::string>> candidates = {
        {"unshare", "--mount", "--propagation", "private"},
        {"unshare", "--user", "--map-current-user", "--keep-caps", "--mount", "--propagation", "private"},
    };
    TempDir mountPoint;
    for (const auto& ns : candidates) {
        std::vector<std::string> probe(ns.begin() + 1, ns.end());
        probe.insert(probe.end(),
                     {"sh", "-c", "mount -t tmpfs -o size=64k vx-probe \"$0\"", mountPoint.Path().string()});
        if (testing::Running(probe, "unshare").Finish().Code == 0) return ns;
    }
    return {};
}

// A disk that fills up while an entry is expanded: exit 3, and the entry
// leaves nothing (no partial file under its name, no temporary file); the
// entry verified before it stays.
TEST(VxpackSafety, DiskFullLeavesNoPartOfTheFailedEntry) {
    const std::vector<std::string> ns = MountNamespace();
    if (ns.empty())
        GTEST_SKIP() << "no tmpfs can be mounted here: neither as uid " << getuid()
                     << " in a mount namespace nor in a user and mount namespace of its own (unshare)";
    TempDir work;
    testing::WritePackage(work.Path(),
                          FixturePackage{{{"small.txt", testing::Text(20000)}, {"zeros.bin", Bytes(4 << 20, 0)}}});
    const fs::path disk = work.Path() / "disk";
    fs::create_directories(disk);
    // The listing is taken inside the namespace: the tmpfs goes with it.
    std::vector<std::string> args(ns.begin() + 1, ns.end());
    args.insert(args.end(), {"sh", "-c",
                             "mount -t tmpfs -o size=1m vx-small-disk \"$1\" || exit 99; "
                             "\"$2\" extract \"$3\" -d \"$1/out\" -q; echo \"exit $?\"; ls -A \"$1/out\"",
                             "sh", disk.string(), VXPACK_PROGRAM, work.Path().string()});
    const Outcome outcome = testing::Running(args, "unshare").Finish();
    ASSERT_NE(outcome.Code, 99) << outcome.Err;
    EXPECT_EQ(outcome.Out, "exit 3\nsmall.txt\n") << outcome.Err;
    EXPECT_TRUE(Has(outcome.Err, "No space left on device") || Has(outcome.Err, "no space left on device"))
        << outcome.Err;
}

// --- extract --keep-going and damaged media ------------------------------

// A medium damaged three ways: a checksum, a stream, and the data file cut
// inside entry 6 of 8. The cut is said once.
struct DamagedMedium {
    TempDir Dir;
    std::vector<Bytes> Contents;
    DamagedMedium() {
        for (unsigned i = 0; i < 8; ++i) Contents.push_back(testing::Text(3000 + 500 * i, i + 1));
        std::vector<FixtureEntry> entries;
        for (unsigned i = 0; i < 8; ++i) entries.push_back(FixtureEntry{"f" + std::to_string(i + 1), Contents[i]});
        entries[1] = entries[1].WithChecksum(5);
        entries[3] = entries[3].WithStream({0x78, 0x9c, 0x07, 0x00});
        testing::WritePackage(Dir.Path(), FixturePackage{entries});
        WriteBytes(Dir.Path() / "Setup.exe", testing::PeProgram());
        Bytes start;
        for (unsigned i = 0; i < 5; ++i) {
            const Bytes stream = i == 3 ? Bytes{0x78, 0x9c, 0x07, 0x00} : testing::ZlibCompress(Contents[i]);
            start.insert(start.end(), stream.begin(), stream.end());
        }
        CutAt = start.size() + 10;  // inside entry 6's stream
        fs::resize_file(Dir.Path() / "_SETUP.z", CutAt);
    }
    std::size_t CutAt = 0;
};

TEST(VxpackSafety, ExtractKeepGoingSalvagesEveryIntactEntry) {
    DamagedMedium medium;
    TempDir out;
    const Outcome salvaged = Vxpack({"extract", medium.Dir.Path().string(), "-d", out.Path().string(), "--keep-going"});
    EXPECT_EQ(salvaged.Code, 2) << salvaged.Err;
    EXPECT_EQ(Snapshot(out.Path()), (std::map<std::string, Bytes>{{"f1", medium.Contents[0]},
                                                                  {"f3", medium.Contents[2]},
                                                                  {"f5", medium.Contents[4]}}));
    EXPECT_TRUE(Has(salvaged.Err, "damaged: entry 2 'f2': the checksum does not match")) << salvaged.Err;
    EXPECT_TRUE(Has(salvaged.Err, "damaged: entry 4 'f4': the compressed stream is damaged")) << salvaged.Err;
    EXPECT_TRUE(Has(salvaged.Err, "damaged: _SETUP.z ends at byte " + std::to_string(medium.CutAt) +
                                      ": entries 6\xE2\x80\x93" "8 are missing"))
        << salvaged.Err;
    EXPECT_EQ(Count(salvaged.Err, "damaged: "), 3u) << salvaged.Err;
    EXPECT_TRUE(Has(salvaged.Err, "extracted 3 of the 8 entries")) << salvaged.Err;

    // Without it the run stops at the first fault: the list's walk knows
    // the missing entries before any stream is read, so nothing is written.
    TempDir stopped;
    const Outcome first = Vxpack({"extract", medium.Dir.Path().string(), "-d", stopped.Path().string()});
    EXPECT_EQ(first.Code, 2);
    EXPECT_TRUE(Has(first.Err, "entry 6 'f6': the data file ends at byte " + std::to_string(medium.CutAt)))
        << first.Err;
    EXPECT_EQ(Snapshot(stopped.Path()), (std::map<std::string, Bytes>{}));
}

// Faults of the list itself under --keep-going: the entries it still
// locates are extracted, the rest reported, and nothing lands outside -d.
TEST(VxpackSafety, ExtractKeepGoingReportsFaultsOfTheList) {
    const Bytes a = testing::Text(3000, 1);
    const Bytes b = testing::Text(4000, 2);
    const struct {
        const char* name;
        FixturePackage package;
        std::vector<std::string> extracted;
        std::vector<std::string> messages;
    } cases[] = {
        {"unsafe and clashing names",
         FixturePackage{{{"../evil", a}, {"a", a}, {"A", b}, {"b", b}}},
         {"a", "b"},
         {"entry 1 '../evil': the name holds a path separator",
          "entry 3 'A': a second entry of the same name would replace the first"}},
        {"count above the entries",
         FixturePackage{{{"a", a}, {"b", b}}, 5u},
         {"a", "b"},
         {"entries 3\xE2\x80\x93" "5: missing from the list file, which declares 5 entries"}},
        {"negative size",
         FixturePackage{{{"a", a}, FixtureEntry{"n", b}.WithCompressedSize(-1), {"b", b}, {"c", a}}},
         {"a"},
         {"entry 2 'n': the compressed size 4294967295 is negative",
          "entries 3\xE2\x80\x93" "4: cannot be found in the data file"}},
    };
    for (const auto& c : cases) {
        TempDir work;
        testing::WritePackage(work.Path(), c.package);
        const fs::path out = work.Path() / "sub" / "out";
        const Outcome outcome = Vxpack({"extract", work.Path().string(), "-d", out.string(), "--keep-going"});
        EXPECT_EQ(outcome.Code, 2) << c.name << ": " << outcome.Err;
        std::vector<std::string> names;
        for (const auto& [name, bytes] : Snapshot(out)) names.push_back(name);
        EXPECT_EQ(names, c.extracted) << c.name;
        for (const std::string& message : c.messages)
            EXPECT_TRUE(Has(outcome.Err, "damaged: " + message)) << c.name << ": " << outcome.Err;
        EXPECT_EQ(Count(outcome.Err, "damaged: "), c.messages.size()) << c.name << ": " << outcome.Err;
        EXPECT_FALSE(fs::exists(work.Path() / "sub" / "evil")) << c.name;
    }
}

// test and list --test say the cut once, and list marks the lost entries.
TEST(VxpackSafety, ADataFileCutShortIsReportedOnce) {
    DamagedMedium medium;
    const Outcome tested = Vxpack({"test", medium.Dir.Path().string()});
    EXPECT_EQ(tested.Code, 2);
    EXPECT_EQ(Count(tested.Err, "_SETUP.z ends at byte " + std::to_string(medium.CutAt) +
                                    ": entries 6\xE2\x80\x93" "8 are missing"),
              1u)
        << tested.Err;
    EXPECT_EQ(Count(tested.Err, "vxpack: damaged: "), 3u) << tested.Err;  // the cut, f2, f4
    const Outcome listed = Vxpack({"list", medium.Dir.Path().string(), "--test", "--json"});
    EXPECT_EQ(Count(listed.Out, "\"status\": \"missing\""), 3u) << listed.Out;
    EXPECT_EQ(Count(listed.Out, "\"status\": \"damaged\""), 2u) << listed.Out;
}

// A list file of 1 to 3 GB, nearly all of it a hole, under a 512 MiB
// address space: the audit reads the list a piece at a time, whether its
// count declares the two real entries or as many as the file has room for
// (the hole is then said once, not kept entry by entry).
TEST(VxpackSafety, TestOfAHugeListFileStaysWithinBoundedMemory) {
    constexpr std::uint32_t kRoom = 11545611;  // 4 + 93 x this is just over 1 GiB
    const struct {
        std::uintmax_t size;
        std::uint32_t count;
        std::string damage;
    } cases[] = {
        {std::uintmax_t{3} << 30, 2, "_SETUP.LST: " + std::to_string(std::uintmax_t{3} << 30) +
                                         " bytes, but a list of 2 entries"},
        {4 + std::uintmax_t{93} * kRoom, kRoom,
         "_SETUP.LST: entries 3\xE2\x80\x93" "11545611 are nothing but zero bytes, a hole"},
    };
    for (const auto& c : cases) {
        TempDir pkg;
        testing::WritePackage(pkg.Path(),
                              FixturePackage{{{"setup.exe", testing::Text(5000)}, {"b", testing::Text(10)}}});
        const fs::path list = pkg.Path() / "_SETUP.LST";
        fs::resize_file(list, c.size);
        {
            // The old count field becomes part of the hole; the new one ends the file.
            std::fstream file(list, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(2 * 93);
            file.write("\0\0\0\0", 4);
            file.seekp(static_cast<std::streamoff>(c.size - 4));
            for (int i = 0; i < 4; ++i) file.put(static_cast<char>(c.count >> (8 * i)));
        }
        for (const std::vector<std::string>& command : {std::vector<std::string>{"test"}, {"list", "--test"}}) {
            std::vector<std::string> args = {VXPACK_PROGRAM, command[0], pkg.Path().string()};
            args.insert(args.end(), command.begin() + 1, command.end());
            const Outcome outcome = Shell("ulimit -v 524288 && exec \"$@\"", args);
            EXPECT_EQ(outcome.Code, 2) << command[0] << ": " << outcome.Err;
            EXPECT_EQ(Count(outcome.Err, c.damage), 1u) << command[0] << ": " << outcome.Err;
            EXPECT_FALSE(Has(outcome.Err, "out of memory")) << command[0] << ": " << outcome.Err;
        }
    }
}

// --- create: the medium as one unit --------------------------------------

struct MediumInputs {
    TempDir Dir;
    TempDir Art;
    MediumInputs() {
        WriteBytes(Dir.Path() / "setup.exe", testing::Text(70000));
        WriteBytes(Dir.Path() / "readme.txt", testing::Text(500, 2));
        WriteBytes(Art.Path() / "splash.bmp", testing::Bitmap(427, 273));
        WriteBytes(Art.Path() / "splash16.bmp", testing::Bitmap(427, 273, 8));
    }
    std::vector<std::string> Create(const fs::path& out, bool splash) const {
        // No Setup.exe: the medium holds only what each case names.
        std::vector<std::string> args = {"create", Dir.Path().string(), out.string(), "--title", "T ",
                                         "--no-setup-exe"};
        if (splash) {
            args.insert(args.end(), {"--splash", (Art.Path() / "splash.bmp").string(), "--splash16",
                                     (Art.Path() / "splash16.bmp").string()});
        }
        return args;
    }
};

// A folder where create must put or remove a file: the run fails before
// its first rename, and the earlier medium stays whole.
TEST(VxpackSafety, CreateChecksEveryTargetBeforeTheFirstRename) {
    MediumInputs inputs;
    for (const char* folder : {"Setup.bmp", "_setup.lst", "setup16.BMP"}) {
        TempDir work;
        const fs::path out = work.Path() / "dist";
        ASSERT_EQ(Vxpack(inputs.Create(out, false)).Code, 0);
        WriteBytes(inputs.Dir.Path() / "new.txt", testing::Text(900, 5));
        fs::create_directory(out / folder);
        WriteBytes(out / folder / "inside", {1});
        const auto before = Snapshot(out);
        const Outcome created = Vxpack(inputs.Create(out, std::string(folder) == "Setup.bmp"));
        EXPECT_EQ(created.Code, 3) << folder << ": " << created.Err;
        EXPECT_TRUE(Has(created.Err, "is a folder")) << folder << ": " << created.Err;
        EXPECT_EQ(Snapshot(out), before) << folder;
        fs::remove(inputs.Dir.Path() / "new.txt");
    }
}

// An earlier build's splash and a killed run's temporary file do not ship
// with the next medium; test warns of the leftover before that.
TEST(VxpackSafety, CreateLeavesOnlyWhatThisRunMade) {
    MediumInputs inputs;
    TempDir work;
    const fs::path out = work.Path() / "dist";
    ASSERT_EQ(Vxpack(inputs.Create(out, true)).Code, 0);
    fs::rename(out / "Setup16.bmp", out / "setup16.BMP");  // as another tool might have spelt it
    const std::string leftover = "._SETUP.z.vxpack-999999.tmp";
    WriteBytes(out / leftover, testing::Text(4000));

    const Outcome warned = Vxpack({"test", out.string()});
    EXPECT_EQ(warned.Code, 0) << warned.Err;
    EXPECT_TRUE(Has(warned.Err, "warning: '" + leftover + "' is a temporary file")) << warned.Err;
    const Outcome strict = Vxpack({"test", out.string(), "--strict"});
    EXPECT_EQ(strict.Code, 2);
    EXPECT_TRUE(Has(strict.Err, "damaged (--strict): '" + leftover + "'")) << strict.Err;

    const Outcome created = Vxpack(inputs.Create(out, false));
    ASSERT_EQ(created.Code, 0) << created.Err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot(out)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"_SETUP.LIB", "_SETUP.LST", "_SETUP.z"}));
    EXPECT_TRUE(Has(created.Err, "removed 'Setup.bmp', left by an earlier build")) << created.Err;
    EXPECT_TRUE(Has(created.Err, "removed 'setup16.BMP', left by an earlier build")) << created.Err;
    EXPECT_TRUE(Has(created.Err, "removed 1 temporary file that")) << created.Err;
    EXPECT_FALSE(Has(Vxpack({"test", out.string()}).Err, "temporary file"));
}

// A create that starts while another works in the same folder takes none
// of the other's temporary files for a killed run's: both end well, and
// the folder holds one whole medium.
TEST(VxpackSafety, TwoCreatesAtOnceKeepEachOthersFiles) {
    TempDir large;
    WriteBytes(large.Path() / "setup.exe", testing::Text(8 << 20));  // slow to compress at the best level
    MediumInputs small;
    TempDir work;
    const fs::path out = work.Path() / "dist";
    fs::create_directory(out);

    Running first({"create", large.Path().string(), out.string(), "--title", "T ", "-q", "-j", "1", "--no-setup-exe"});
    for (int i = 0; i < 20000 && fs::is_empty(out); ++i) {
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
    // Stopped while its temporary data file is open: the second run is
    // sure to find it there.
    kill(first.Pid(), SIGSTOP);
    const auto temporary = Snapshot(out);
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_TRUE(tool::IsTemporaryName(temporary.begin()->first)) << temporary.begin()->first;

    const Outcome second = Vxpack(small.Create(out, false));
    EXPECT_EQ(second.Code, 0) << second.Err;
    EXPECT_FALSE(Has(second.Err, "temporary files")) << second.Err;
    EXPECT_TRUE(Snapshot(out).contains(temporary.begin()->first));
    kill(first.Pid(), SIGCONT);
    const Outcome firstDone = first.Finish();
    EXPECT_EQ(firstDone.Code, 0) << firstDone.Err;

    // The first run renamed last: its medium, whole, and nothing else.
    const Outcome tested = Vxpack({"test", out.string()});
    EXPECT_EQ(tested.Code, 0) << tested.Err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot(out)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"_SETUP.LIB", "_SETUP.LST", "_SETUP.z"}));
}

// Only a file create itself would have made, and that no running process
// holds, is a killed run's leftover: a user's file of a like shape stays,
// and so does one that another process holds locked as create does.
TEST(VxpackSafety, CreateRemovesOnlyItsOwnUnheldTemporaryFiles) {
    MediumInputs inputs;
    TempDir work;
    const fs::path out = work.Path() / "dist";
    fs::create_directory(out);
    const std::string held = "._SETUP.LST.vxpack-" + std::to_string(getpid()) + ".tmp";
    const std::vector<std::string> kept = {
        "._setup.z.vxpack-12.tmp",     // another spelling of the medium's name
        "._SETUP.z.vxpack-012.tmp",    // a process id is never written so
        "._SETUP.z.vxpack-12-1.tmp",   // an attempt number: extract's naming, not create's
        ".notes.txt.vxpack-12.tmp",    // not a file of the medium
        "._SETUP.z.vxpack-12.tmp.bak",
        held,
    };
    for (const std::string& name : kept) WriteBytes(out / name, testing::Text(300));
    const std::string stale = "._SETUP.LIB.vxpack-999999.tmp";
    WriteBytes(out / stale, testing::Text(300));
    // The lock a running create holds on its files while it writes them.
    const int holder = open((out / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);

    const Outcome created = Vxpack(inputs.Create(out, false));
    close(holder);
    EXPECT_EQ(created.Code, 0) << created.Err;
    EXPECT_TRUE(Has(created.Err, "removed 1 temporary file that")) << created.Err;
    const auto left = Snapshot(out);
    for (const std::string& name : kept) EXPECT_EQ(left.count(name), 1u) << name;
    EXPECT_EQ(left.count(stale), 0u);
}

// The wait each summary shows is Setup.exe's pacing, worked out here by
// hand: 50 ms after each read of up to 16 KiB of an entry's stream and
// after its last, empty read, then the full gauge's 2 s.
struct WaitCase {
    std::vector<std::int32_t> Sizes;
    std::uint64_t Milliseconds;
    const char* Text;
};

class EndUserWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EndUserWaitTest, FollowsThePacing) {
    // The pacing this table was worked out for is the one Setup.exe's
    // extraction loop and closing pause take.
    ASSERT_EQ(kChunkPacingMilliseconds, 50);
    ASSERT_EQ(kReadChunkSize, 16384);
    ASSERT_EQ(kFullGaugePauseMilliseconds, 2000);
    tool::EndUserWait wait;
    for (const std::int32_t size : GetParam().Sizes) wait.Add(size);
    EXPECT_EQ(wait.Milliseconds(), GetParam().Milliseconds);
    EXPECT_EQ(tool::WaitText(wait.Milliseconds()), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Pacing, EndUserWaitTest,
    ::testing::Values(WaitCase{{}, 2000, "about 2 seconds"},               // no entry: the pause alone
                      WaitCase{{0}, 2050, "about 2 seconds"},              // one empty read
                      WaitCase{{16384}, 2100, "about 2 seconds"},          // one full read, one empty
                      WaitCase{{16385, 1}, 2250, "about 2 seconds"},       // 2 + 1 reads, then 1 + 1
                      WaitCase{{1 << 20}, 5250, "about 5 seconds"},        // 64 + 1 reads
                      // A 122 MiB package keeps the end user about 6.5 minutes:
                      // 7808 + 1 reads.
                      WaitCase{{122 << 20}, 392450, "about 6.5 minutes"},
                      // 323 entries of 25 reads (24 full, one of 2784 bytes) and an empty one.
                      WaitCase{std::vector<std::int32_t>(323, 396000), 421900, "about 7.0 minutes"},
                      // 131072 reads, the last of 16383 bytes, and the empty one.
                      WaitCase{{0x7FFFFFFF}, 6555650, "about 1.8 hours"}));

// Counts the paced reads the extraction loop makes, as Setup.exe's host
// waits after each.
class CountingHost final : public ExtractionHost {
public:
    void DispatchMessages() override {}
    void SetProgressMaximum(std::int32_t) override {}
    void BeforeRead() override {}
    void AfterRead(std::int32_t) override { ++Reads; }
    std::uint64_t Reads = 0;
};

// The estimate is held against the loop itself, not against a formula:
// streams that end on a read's size, one byte past it and short of it,
// several blocks long, empty, and of the sizes zlib chooses, all in one
// package.
TEST(EndUserWaitAgainstTheLoop, CountsTheReadsTheExtractionLoopMakes) {
    std::vector<testing::FixtureEntry> entries;
    // Stored streams are 11 bytes longer than their data, 5 more for each
    // further block of 65535 bytes.
    for (const std::size_t size : {16384u - 11, 16384u - 10, 16384u - 12, 2 * 16384u - 11, 0u, 200000u}) {
        testing::FixtureEntry entry("s" + std::to_string(size) + ".bin", testing::Text(size));
        entry.Stream = testing::StoredStream(entry.Contents);
        entries.push_back(std::move(entry));
    }
    entries.emplace_back("noise.bin", testing::Noise(100000));
    entries.emplace_back("text.bin", testing::Text(300000));
    testing::TempDir source;
    testing::TempDir work;
    const testing::FixturePackage package(entries);
    testing::WritePackage(source.Path(), package);

    tool::EndUserWait wait;
    for (const testing::FixtureEntry& entry : entries)
        wait.Add(static_cast<std::int32_t>(entry.Stream ? entry.Stream->size() : testing::ZlibCompress(entry.Contents).size()));
    CountingHost host;
    ExtractPackage(ExtractionJob{source.WithSeparator(), work.Path().string(), false, kCodePage936}, host);
    EXPECT_EQ(wait.Milliseconds(), host.Reads * 50 + 2000) << host.Reads << " reads";
}

// The number of milliseconds after "\"end_user_wait_ms\": " in list's JSON.
std::optional<std::uint64_t> JsonWait(const std::string& json) {
    const std::string key = "\"end_user_wait_ms\": ";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) return std::nullopt;
    std::size_t end = at + key.size();
    while (end < json.size() && json[end] >= '0' && json[end] <= '9') ++end;
    if (end == at + key.size() || end == json.size() || json[end] != ',') return std::nullopt;
    return std::stoull(json.substr(at + key.size(), end - at - key.size()));
}

// Streams of known sizes: a file that does not compress takes its size and
// a little more, a small one less than 16 KiB.
TEST(VxpackSafety, CreateAndListShowTheEndUsersWait) {
    TempDir inputs;
    WriteBytes(inputs.Path() / "setup.exe", testing::Noise(40000));  // 3 reads: 16384, 16384, the rest
    WriteBytes(inputs.Path() / "readme.txt", testing::Text(100));   // 1 read
    TempDir work;
    const fs::path out = work.Path() / "dist";
    const Outcome created = Vxpack({"create", inputs.Path().string(), out.string(), "--title", "T "});
    ASSERT_EQ(created.Code, 0) << created.Err;
    // 2000 + 50 x (3 + 1 + 1 + 1): each entry's empty read counted too.
    EXPECT_TRUE(Has(created.Err, "the end user waits about 2 seconds at the progress window (50 ms per 16 KiB read)"))
        << created.Err;
    EXPECT_TRUE(Has(Vxpack({"list", out.string()}).Out, "the end user waits about 2 seconds")) << created.Err;
    const Outcome listed = Vxpack({"list", out.string(), "--json"});
    EXPECT_EQ(JsonWait(listed.Out), std::optional<std::uint64_t>(2300)) << listed.Out;
}

// The title opens the progress window's message and the sentence follows
// it directly: create warns of titles that read badly there, and packs
// them all the same.
TEST(VxpackSafety, CreateWarnsOfATitleThatReadsBadly) {
    const struct {
        std::string title;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"", "the title is empty"},
        {"My App\n1.0 ", "the title holds a line break"},
        {"My App\r\n", "the title holds a line break"},
        {"My App 1.0", "the title does not end with a blank"},
        {"My App 1.0 ", nullptr},
        {Utf8(u8"示例安装\u3000"), nullptr},  // the ideographic space is a blank too
    };
    MediumInputs inputs;
    for (const auto& c : cases) {
        TempDir work;
        const Outcome created =
            Vxpack({"create", inputs.Dir.Path().string(), (work.Path() / "dist").string(), "--title", c.title});
        EXPECT_EQ(created.Code, 0) << c.title << ": " << created.Err;
        if (c.warning)
            EXPECT_TRUE(Has(created.Err, std::string("warning: ") + c.warning)) << c.title << ": " << created.Err;
        else
            EXPECT_FALSE(Has(created.Err, "warning: the title")) << c.title << ": " << created.Err;
    }
}

// The temporary names of vxpack, and no name a publisher's file has.
TEST(VxpackSafety, TemporaryNamesAreRecognisedExactly) {
    std::string finalName;
    EXPECT_TRUE(tool::IsTemporaryName(tool::TemporaryNameFor("_SETUP.z"), &finalName));
    EXPECT_EQ(finalName, "_SETUP.z");
    EXPECT_TRUE(tool::IsTemporaryName(tool::TemporaryNameFor(Utf8(u8"说明.txt"), 3), &finalName));
    EXPECT_EQ(finalName, Utf8(u8"说明.txt"));
    EXPECT_TRUE(tool::IsTemporaryName("._SETUP.z.vxpack-27.tmp"));
    for (const char* name : {"_SETUP.z.vxpack-27.tmp", "._SETUP.z.vxpack-.tmp", "._SETUP.z.vxpack-27x.tmp",
                             "._SETUP.z.vxpack-27-.tmp", ".vxpack-27.tmp", "._SETUP.z.vxpack-27.tmp.bak", "a.tmp"})
        EXPECT_FALSE(tool::IsTemporaryName(name)) << name;
}

}  // namespace
}  // namespace vx
