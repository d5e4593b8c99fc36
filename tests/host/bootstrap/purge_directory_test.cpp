#include <gtest/gtest.h>

#include <ostream>

#include "bootstrap/purge_directory.hpp"
#include "fakes.hpp"

namespace vx::testing {
namespace {

class PurgeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddDirectory("C:");
        files.AddDirectory("C:\\W");
    }
    EventLog log;
    FakeFileSystem files{log};
};

class PurgeDirectorySpelling : public PurgeDirectoryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PurgeDirectorySpelling, RemovesPlainFilesAndTheDirectory) {
    files.AddFile("C:\\W\\a.txt");
    files.AddFile("C:\\W\\hidden.sys");  // attributes do not matter to deletion
    PurgeDirectory(files, GetParam());
    EXPECT_FALSE(files.Exists("C:\\W"));
    EXPECT_TRUE(files.Exists("C:"));
}

INSTANTIATE_TEST_SUITE_P(WithOrWithoutBackslash, PurgeDirectorySpelling, ::testing::Values("C:\\W", "C:\\W\\"),
                         [](const auto& param) { return std::string(param.index == 0 ? "Bare" : "Closed"); });

TEST_F(PurgeDirectoryTest, LeavesReadOnlyFilesSubdirectoriesAndTheirParent) {
    files.AddFile("C:\\W\\a.txt");
    files.AddFile("C:\\W\\locked.txt", "", /*readOnly=*/true);
    files.AddDirectory("C:\\W\\sub");
    files.AddFile("C:\\W\\sub\\inner.txt");
    PurgeDirectory(files, "C:\\W");
    EXPECT_FALSE(files.Exists("C:\\W\\a.txt"));
    EXPECT_TRUE(files.Exists("C:\\W\\locked.txt"));
    EXPECT_TRUE(files.Exists("C:\\W\\sub\\inner.txt"));
    EXPECT_TRUE(files.Exists("C:\\W"));
}

TEST_F(PurgeDirectoryTest, MissingEmptyOrBrokenDirectoryDoesNothing) {
    files.AddFile("C:\\keep.txt");
    PurgeDirectory(files, "C:\\nowhere");
    PurgeDirectory(files, "");
    // Ends inside a double-byte character: no folder's name, and a closing
    // backslash would be taken as the character's second byte.
    files.AddDirectory("C:\\W\xDF");
    files.AddFile("C:\\W\xDF\\a.txt");
    PurgeDirectory(files, "C:\\W\xDF");
    EXPECT_TRUE(files.Exists("C:\\W\xDF\\a.txt"));
    EXPECT_TRUE(files.Exists("C:\\keep.txt"));
    for (const auto& event : log) EXPECT_NE(event.rfind("del ", 0), 0u) << event;
}

// After an install run: a file someone still holds keeps the folder for a
// moment or for good. Retried every 250 ms within two seconds, then queued
// for the next restart, files before the folder. (The fake lists names
// upper-cased; its clock moves 1 ms at each read.)
struct LeftoverCase {
    const char* Name;
    int HeldForDeletions;  // -1: for good
    std::uint32_t ClockStart;
    bool FolderGone;
    std::uint32_t SleptMs;
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.Name; }

const LeftoverCase kLeftoverCases[] = {
    {"NothingHeld", 0, 1000, true, 0},
    {"ReleasedDuringTheRetries", 3, 1000, true, 750},
    // Seven pauses: an eighth would end past the two seconds.
    {"HeldForGood", -1, 1000, false, 1750},
    {"HeldForGoodAcrossTheCounterWrap", -1, 0xFFFFFF00u, false, 1750},
};

class LeftoverPurge : public PurgeDirectoryTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverPurge, RetriesWithinTheBoundThenQueuesFilesBeforeTheFolder) {
    const LeftoverCase& c = GetParam();
    FakeClock clock(c.ClockStart);
    files.AddFile("C:\\W\\setup.exe");
    files.AddFile("C:\\W\\held.dat");
    files.AddFile("C:\\W\\readme.txt");
    files.Hold("C:\\W\\held.dat", c.HeldForDeletions);

    PurgeWithoutLeftovers(files, clock, "C:\\W\\");

    EXPECT_FALSE(files.Exists("C:\\W\\setup.exe"));
    EXPECT_FALSE(files.Exists("C:\\W\\readme.txt"));
    EXPECT_EQ(files.Exists("C:\\W"), !c.FolderGone);
    EXPECT_LE(static_cast<std::uint32_t>(clock.Now() - c.ClockStart), 2000u);
    EXPECT_EQ(clock.Slept, c.SleptMs);
    if (c.FolderGone) {
        EXPECT_TRUE(files.QueuedForRestart.empty());
    } else {
        EXPECT_EQ(files.QueuedForRestart, (std::vector<std::string>{"C:\\W\\HELD.DAT", "C:\\W"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, LeftoverPurge, ::testing::ValuesIn(kLeftoverCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A folder whose name ends in a character with the trail byte 0x5C is
// purged, and not the files beside it whose names the byte would join to.
struct TrailByteFolder {
    const char* Name;
    const CodePage* Page;
    std::string Character;
};

void PrintTo(const TrailByteFolder& c, std::ostream* out) { *out << c.Name; }

class TrailByteFolderPurge : public PurgeDirectoryTest, public ::testing::WithParamInterface<TrailByteFolder> {};

TEST_P(TrailByteFolderPurge, IsPurgedAndNothingBesideIt) {
    files.SystemCodePage = GetParam().Page;
    const std::string folder = "C:\\" + GetParam().Character;
    files.AddDirectory(folder);
    files.AddFile(folder + "\\a.txt");
    files.AddFile(folder + "a.txt");  // beside it: what folder + "a.txt" names
    PurgeDirectory(files, folder);
    EXPECT_FALSE(files.Exists(folder));
    EXPECT_TRUE(files.Exists(folder + "a.txt"));
}

INSTANTIATE_TEST_SUITE_P(CodePages, TrailByteFolderPurge,
                         ::testing::Values(TrailByteFolder{"Cp936", &kCodePage936, "\xDF\x5C"},
                                           TrailByteFolder{"Cp950", &kCodePage950, "\xA5\x5C"}),
                         [](const auto& param) { return std::string(param.param.Name); });

// What the D command's named folder shows, opened as itself, and whether
// it is purged: only a directory that is no link by either look.
struct NamedFolderLook {
    const char* Name;
    std::uint32_t HandleAttributes;
    std::uint32_t NameAttributes;  // as the parent lists the name
    bool Purged;
};

void PrintTo(const NamedFolderLook& c, std::ostream* out) { *out << c.Name; }

constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kUnreadable = 0xFFFFFFFF;

const NamedFolderLook kNamedFolderLooks[] = {
    {"PlainFolder", kDirectoryAttribute, kDirectoryAttribute, true},
    {"HiddenFolder", kDirectoryAttribute | kHidden, kDirectoryAttribute | kHidden, true},
    // A junction or a link to a folder on Windows: the handle is the link.
    {"LinkOnWindows", kDirectoryAttribute | kReparsePointAttribute, kDirectoryAttribute | kReparsePointAttribute,
     false},
    // Under Wine the handle shows the target; only the listing shows the link.
    {"LinkOnWine", kDirectoryAttribute, kDirectoryAttribute | kReparsePointAttribute, false},
    {"ReparsePointOnTheHandleOnly", kDirectoryAttribute | kReparsePointAttribute, kDirectoryAttribute, false},
    {"NameGoneSinceTheOpen", kDirectoryAttribute, kUnreadable, false},
    {"PlainFile", 0x20, 0x20, false},
};

class NamedFolder : public ::testing::TestWithParam<NamedFolderLook> {};

TEST_P(NamedFolder, IsPurgedOnlyWhenNoLinkByEitherLook) {
    const NamedFolderLook& c = GetParam();
    EXPECT_EQ(IsTheNamedFolderItself(c.HandleAttributes, c.NameAttributes), c.Purged);
}

INSTANTIATE_TEST_SUITE_P(Looks, NamedFolder, ::testing::ValuesIn(kNamedFolderLooks),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx::testing
