/*
 * Drives Bootstrap end to end through fakes that all append to one shared EventLog. Each test
 * arranges the fakes, calls Run, then checks the values Run captured and the relative order of
 * logged events. SetUp builds a default package in D:\DIST with C:\TEMP available as the temporary
 * folder, and the parameterized suites derive from the same fixture to vary one input each.
 * Because the fakes share the log, the file system and the clock, an event from one seam can be
 * ordered against events from another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>

#include "bootstrap/bootstrap.hpp"
#include "bootstrap/texts.hpp"
#include "fakes.hpp"
#include "support/title_fields.hpp"

namespace vx::testing {
namespace {

// Builds a fake _SETUP.LIB of `total` bytes filled with 'L', with a 260-byte zeroed field at
// offset 296 into which `field` is copied. The field ends at byte 556, so `total` must be at least
// 556 for fill_n to stay inside the string, and `field` longer than 260 bytes would run into the
// trailing filler.
std::string LibraryWithTitle(const std::string& field, std::size_t total = 600) {
    std::string bytes(total, 'L');
    std::fill_n(bytes.begin() + 296, 260, '\0');
    std::copy(field.begin(), field.end(), bytes.begin() + 296);
    return bytes;
}

bool Contains(const EventLog& log, const std::string& event) {
    return std::find(log.begin(), log.end(), event) != log.end();
}

// Returns log.size() when the event is absent, so an ordering check where the later event is
// missing still passes unless it is guarded, as the restart test does with its ASSERT_LT.
std::ptrdiff_t IndexOf(const EventLog& log, const std::string& event) {
    return std::find(log.begin(), log.end(), event) - log.begin();
}

class BootstrapSequence : public ::testing::Test {
protected:
    // Each package file is placed beside SETUP.EXE in D:\DIST, and the library carries the title
    // "My App" that the full run expects to see on the main window.
    void SetUp() override {
        files.AddDirectory("C:");
        files.AddDirectory("C:\\TEMP");
        files.AddDirectory("D:");
        files.AddDirectory("D:\\DIST");
        files.AddFile("D:\\DIST\\SETUP.EXE", "MZ");
        files.AddFile("D:\\DIST\\_SETUP.LST", "list");
        files.AddFile("D:\\DIST\\_SETUP.Z", "data");
        files.AddFile("D:\\DIST\\_SETUP.LIB", LibraryWithTitle("My App"));
    }

    // A fresh Bootstrap is built on every call but the fakes are not reset, so a test that calls
    // Run twice must clear the log itself to look only at the second run.
    void Run(const std::string& argument1 = "") {
        Bootstrap bootstrap(BootstrapSeams{files, clock, random, windows, extractor, launcher}, argument1);
        bootstrap.RunBootstrap();
        workDir = bootstrap.WorkDir();
        sourceDir = bootstrap.SourceDir();
        silent = bootstrap.SilentMode();
        exitCode = bootstrap.ExitCode();
    }

    // Gives an empty string when no box was shown, so comparing it to a message fails cleanly
    // instead of indexing an empty vector.
    std::string FinalBox() const { return windows.Boxes.empty() ? "" : windows.Boxes.back(); }

    // Declared before the fakes because they are constructed with a reference to it, and members
    // are initialised in declaration order.
    EventLog log;
    FakeFileSystem files{log};
    FakeClock clock;
    FakeRandom random{log};
    FakeWindows windows{log};
    FakeExtractor extractor{log, files};
    FakeLauncher launcher{log, files, clock};
    std::string workDir, sourceDir;
    bool silent = false;
    // Stays at -1 unless Run completes and reads the bootstrap's code, so a throwing Run leaves it
    // untouched.
    int exitCode = -1;
};

TEST_F(BootstrapSequence, FullRunExtractsLaunchesAndPurges) {
    // The single scripted draw of 417 names the working directory ~vx417.dir.
    random.Script = {417};
    Run();
    EXPECT_EQ(sourceDir, "D:\\DIST\\");
    EXPECT_EQ(workDir, "C:\\TEMP\\~vx417.dir\\");
    EXPECT_EQ(windows.Title, "My App");
    EXPECT_TRUE(windows.Boxes.empty());
    EXPECT_EQ(launcher.Program, "C:\\TEMP\\~vx417.dir\\setup.exe");
    EXPECT_EQ(launcher.CommandLine,
              "C:\\TEMP\\~vx417.dir\\setup.exe \"D:\\DIST\\\" /sourcepath \"D:\\DIST\\\"");
    EXPECT_EQ(launcher.Directory, "C:\\TEMP\\~vx417.dir\\");
    EXPECT_EQ(launcher.ShowState, 5);
    // The working directory is gone after the run, so the purge removed its files and then the
    // directory itself.
    EXPECT_FALSE(files.Exists("C:\\TEMP\\~vx417.dir"));
    EXPECT_FALSE(Contains(log, "restart"));
    // Windows first, then the pause, then the second stage.
    EXPECT_LT(IndexOf(log, "show main centred"), IndexOf(log, "message"));
    EXPECT_LT(IndexOf(log, "message"), IndexOf(log, "extract into C:\\TEMP\\~vx417.dir"));
    EXPECT_LT(IndexOf(log, "destroy windows"), IndexOf(log, "execute"));
    // The fake clock advances one millisecond per read, so waiting 2000 ms needs at least 2001
    // reads, counting the one that takes the start.
    EXPECT_GE(clock.Reads, 2001);  // the two-second pause on the tick counter
}

TEST_F(BootstrapSequence, CommandLineOfTheSecondStage) {
    // The example with a source at a drive root: 52 characters.
    const std::string line = SecondStageCommandLine("C:\\TEMP\\~vx417.dir\\", "D:\\");
    EXPECT_EQ(line, "C:\\TEMP\\~vx417.dir\\setup.exe \"D:\\\" /sourcepath \"D:\\\"");
    // 19 characters of directory, 9 for setup.exe, a space, 5 for the quoted "D:\", 13 for "
    // /sourcepath ", and 5 for the second quoted source make 52.
    EXPECT_EQ(line.size(), 52u);
    // Only the source is quoted, so a working directory containing a space is passed unquoted in
    // front of setup.exe.
    EXPECT_EQ(SecondStageCommandLine("C:\\My Temp\\~vx1.dir\\", "E:\\a b\\"),
              "C:\\My Temp\\~vx1.dir\\setup.exe \"E:\\a b\\\" /sourcepath \"E:\\a b\\\"");
}

// The first package file missing names itself, and the files after it
// are not looked at; a directory of the name counts as missing.
struct MissingCase {
    const char* Name;
    std::vector<std::string> Remove;
    const char* Message;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.Name; }

// The first case removes all three files, and only the list file's message is expected, which
// shows that the checks stop at the first missing file.
const MissingCase kMissingCases[] = {
    {"AllThreeShowTheList", {"_SETUP.LST", "_SETUP.Z", "_SETUP.LIB"}, texts::kListFileMissing},
    {"DataFile", {"_SETUP.Z"}, texts::kDataFileMissing},
    {"LibraryFile", {"_SETUP.LIB"}, texts::kLibraryFileMissing},
};

class MissingPackageFile : public BootstrapSequence, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPackageFile, IsReportedInOrderBeforeAnythingIsMade) {
    // Each named file is replaced by a directory of the same name, which the bootstrap must treat
    // as missing.
    for (const auto& name : GetParam().Remove) files.AddDirectory("D:\\DIST\\" + name);
    Run();
    EXPECT_EQ(FinalBox(), std::string(texts::kDetailedHeading) + GetParam().Message);
    // No temporary path was asked for, so the package check comes before the working directory is
    // sought.
    EXPECT_EQ(files.TempPathCalls, 0);
    EXPECT_FALSE(Contains(log, "show main centred"));
}

INSTANTIATE_TEST_SUITE_P(Files, MissingPackageFile, ::testing::ValuesIn(kMissingCases),
                         [](const auto& param) { return std::string(param.param.Name); });

class SilentSwitch : public BootstrapSequence, public ::testing::WithParamInterface<const char*> {};

// In silent mode the package is extracted into the source folder itself: no random draw ("seed")
// is made, no temporary path is asked for, and nothing is executed.
TEST_P(SilentSwitch, ExtractsBesideItselfAndStartsNothing) {
    Run(GetParam());
    EXPECT_TRUE(silent);
    EXPECT_EQ(workDir, "D:\\DIST\\");
    EXPECT_TRUE(Contains(log, "extract into D:\\DIST\\ silent"));
    EXPECT_EQ(files.TempPathCalls, 0);
    EXPECT_FALSE(Contains(log, "seed"));
    EXPECT_FALSE(Contains(log, "execute"));
    EXPECT_TRUE(files.Exists("D:\\DIST\\readme.txt"));
    EXPECT_TRUE(windows.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Spellings, SilentSwitch, ::testing::Values("/S", "/s"),
                         [](const auto& param) { return std::string(param.index == 0 ? "Upper" : "Lower"); });

struct NotSilentCase {
    const char* Name;
    const char* Argument;
};

void PrintTo(const NotSilentCase& c, std::ostream* out) { *out << c.Name; }

class NotTheSilentSwitch : public BootstrapSequence, public ::testing::WithParamInterface<NotSilentCase> {};

// Only the exact arguments "/S" and "/s" switch to silent mode; a longer argument, a missing
// slash, a dash, or another letter all leave the temporary mode.
TEST_P(NotTheSilentSwitch, RunsInTemporaryMode) {
    Run(GetParam().Argument);
    EXPECT_FALSE(silent);
}

INSTANTIATE_TEST_SUITE_P(Arguments, NotTheSilentSwitch,
                         ::testing::Values(NotSilentCase{"OnlyBeginsWithIt", "/SX"}, NotSilentCase{"NoSlash", "S"},
                                           NotSilentCase{"Dash", "-S"}, NotSilentCase{"PurgeLetter", "D"}),
                         [](const auto& param) { return std::string(param.param.Name); });

// GetTempPathW failing, and a path too long for the 260 characters the
// temporary path was always given.
struct NoTempCase {
    const char* Name;
    // std::nullopt makes the fake temporary-path call fail, while a 260-character string is one
    // that does not fit in the 260-character buffer.
    std::optional<std::string> Temp;
};

void PrintTo(const NoTempCase& c, std::ostream* out) { *out << c.Name; }

class NoTemporaryPath : public BootstrapSequence, public ::testing::WithParamInterface<NoTempCase> {};

TEST_P(NoTemporaryPath, ShowsItsOwnBoxOnly) {
    files.Temp = GetParam().Temp;
    Run();
    // Exactly one box is expected, so the generic error box must not follow the temporary-path
    // box.
    ASSERT_EQ(windows.Boxes.size(), 1u);
    EXPECT_EQ(windows.Boxes[0], texts::kNoTempPath);
    EXPECT_TRUE(workDir.empty());
    EXPECT_FALSE(Contains(log, "show main centred"));
    EXPECT_FALSE(Contains(log, "message"));
}

INSTANTIATE_TEST_SUITE_P(Paths, NoTemporaryPath,
                         ::testing::Values(NoTempCase{"NoneReported", std::nullopt},
                                           NoTempCase{"TooLong", std::string(260, 'T')}),
                         [](const auto& param) { return std::string(param.param.Name); });

// With "C:\TEMP" and with "C:\TEMP\" alike, the working directory is created with a single
// separator before ~vx.
TEST_F(BootstrapSequence, TemporaryPathGetsExactlyOneBackslash) {
    files.Temp = std::string("C:\\TEMP");
    random.Script = {5};
    Run();
    EXPECT_TRUE(Contains(log, "mkdir C:\\TEMP\\~vx5.dir"));
    // Cleared so that the second Contains sees only the second run's events.
    log.clear();
    files.Temp = std::string("C:\\TEMP\\");
    random.Script = {998};
    Run();
    EXPECT_TRUE(Contains(log, "mkdir C:\\TEMP\\~vx998.dir"));
}

// The creation is the test of a name: a name taken by a directory or a
// file is drawn over, within 999 draws and then a sweep of all names; any
// other failure of a creation, and all 999 names taken, end the run in
// the generic box before the main window is shown.
struct ClaimCase {
    const char* Name;
    // Places directories or files under C:\TEMP and scripts the draws before the run.
    std::function<void(FakeFileSystem&, FakeRandom&)> arrange;
    // Compared with the last logged mkdir when it is non-empty; when it is empty, the generic box
    // is expected instead.
    std::string Made;  // the directory made, or empty for the generic box
    // Counts logged "mkdir " events, which is one per name tried.
    std::size_t Attempts;
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.Name; }

// Occupies ~vxN.dir under C:\TEMP with either a plain file or a directory, so that creating that
// name fails as already taken.
void Taken(FakeFileSystem& files, int number, bool asFile) {
    const std::string path = "C:\\TEMP\\~vx" + std::to_string(number) + ".dir";
    if (asFile) files.AddFile(path, "not a directory");
    else files.AddDirectory(path);
}

const ClaimCase kClaimCases[] = {
    {"FirstDrawFree", [](FakeFileSystem&, FakeRandom& random) { random.Script = {5}; }, "C:\\TEMP\\~vx5.dir", 1},
    {"TakenDirectoriesAreDrawnOverInTheSameParent",
     [](FakeFileSystem& files, FakeRandom& random) {
         Taken(files, 1, false);
         Taken(files, 2, false);
         // Draws 1 and 2 are taken, 1 is drawn again and is still taken, and 3 is free, so four
         // mkdir attempts are made and the last one is ~vx3.dir.
         random.Script = {1, 2, 1, 3};
     },
     "C:\\TEMP\\~vx3.dir", 4},
    {"PlainFileOfTheDrawnNameIsATakenName",
     [](FakeFileSystem& files, FakeRandom& random) {
         Taken(files, 417, true);
         // 417 is taken by a plain file and 9 is free, so there are two attempts.
         random.Script = {417, 9};
     },
     "C:\\TEMP\\~vx9.dir", 2},
    {"SweepFindsTheLastFreeNameWhenDrawsKeepMissingIt",
     [](FakeFileSystem& files, FakeRandom&) {
         // The random source keeps answering 417, which is taken.
         for (int n = 0; n < 999; ++n)
             if (n != 640) Taken(files, n, n % 2 == 0);
     },
     "C:\\TEMP\\~vx640.dir", 999 + 641},
    {"AllNamesTakenByDirectoriesAndFiles",
     [](FakeFileSystem& files, FakeRandom&) {
         // Every name from 0 to 998 is taken, so there are 999 draws plus a full sweep of 999
         // names, 1998 attempts in all, ending in the generic box.
         for (int n = 0; n < 999; ++n) Taken(files, n, n % 3 == 0);
     },
     "", 2 * 999},
    {"CreationRefusedForAnotherReason",
     [](FakeFileSystem& files, FakeRandom& random) {
         // Name 5 fails for a reason other than being taken, so the run stops after one attempt
         // and 6 is never tried.
         files.RefusedNames = {"C:\\TEMP\\~vx5.dir"};
         random.Script = {5, 6};
     },
     "", 1},
    {"RefusalAfterTakenNames",
     [](FakeFileSystem& files, FakeRandom& random) {
         Taken(files, 1, true);
         Taken(files, 2, false);
         files.RefusedNames = {"C:\\TEMP\\~vx3.dir"};
         // 1 and 2 are taken and drawn over, 3 is refused and ends the run, so there are three
         // attempts and 4 is never drawn.
         random.Script = {1, 2, 3, 4};
     },
     "", 3},
    {"TemporaryFolderDoesNotExist",
     [](FakeFileSystem& files, FakeRandom& random) {
         // The parent folder does not exist, so the first creation fails for a reason other than a
         // taken name and ends the run after one attempt.
         files.Temp = std::string("E:\\GONE\\");
         random.Script = {5, 6};
     },
     "", 1},
};

class WorkingDirectoryClaim : public BootstrapSequence, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(WorkingDirectoryClaim, TakenNamesAreDrawnOverOtherFailuresGiveTheGenericBox) {
    const ClaimCase& c = GetParam();
    c.arrange(files, random);
    // These snapshots, taken before the run, let the final checks prove that taken names were
    // neither removed nor replaced.
    const auto directoriesBefore = files.DirectoriesUnder("C:\\TEMP");
    std::vector<std::string> plainFilesBefore;
    for (int n = 0; n < 999; ++n) {
        const std::string path = "C:\\TEMP\\~vx" + std::to_string(n) + ".dir";
        if (files.IsPlainFile(path)) plainFilesBefore.push_back(path);
    }
    Run();
    std::vector<std::string> attempts;
    std::copy_if(log.begin(), log.end(), std::back_inserter(attempts),
                 [](const std::string& e) { return e.rfind("mkdir ", 0) == 0; });
    EXPECT_EQ(attempts.size(), c.Attempts);
    if (c.Made.empty()) {
        EXPECT_EQ(FinalBox(), texts::kGenericError);
        EXPECT_FALSE(Contains(log, "show main centred"));
        EXPECT_FALSE(Contains(log, "message"));
    } else {
        EXPECT_TRUE(windows.Boxes.empty()) << FinalBox();
        ASSERT_FALSE(attempts.empty());
        EXPECT_EQ(attempts.back(), "mkdir " + c.Made) << "the last creation is the one that made it";
        EXPECT_TRUE(Contains(log, "extract into " + c.Made)) << "the run goes on in the name it made";
        // The purge is logged with a trailing backslash on the directory.
        EXPECT_TRUE(Contains(log, "rmdir " + c.Made + "\\")) << "and purges it at the end";
    }
    EXPECT_EQ(files.DirectoriesUnder("C:\\TEMP"), directoriesBefore) << "the taken names stay as they were";
    for (const std::string& path : plainFilesBefore) EXPECT_TRUE(files.IsPlainFile(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Claims, WorkingDirectoryClaim, ::testing::ValuesIn(kClaimCases),
                         [](const auto& param) { return std::string(param.param.Name); });

class TitleField : public BootstrapSequence, public ::testing::WithParamInterface<TitleFieldCase> {};

TEST_P(TitleField, BecomesTheMessageBeforeTheSentence) {
    // The library is added again with this case's field, over the one SetUp placed.
    files.AddFile("D:\\DIST\\_SETUP.LIB", LibraryWithTitle(GetParam().Field));
    Run();
    EXPECT_EQ(windows.Title, GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Forms, TitleField, ::testing::ValuesIn(kTitleFieldCases),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(BootstrapSequence, ShortTitleEndsSilentlyAndPurgesOnlyTheTemporaryDirectory) {
    // 555 bytes is one short of the 556 that the title field at offset 296 needs, and the run ends
    // with no box while still removing the working directory it made.
    files.AddFile("D:\\DIST\\_SETUP.LIB", std::string(555, 'x'));
    random.Script = {7};
    Run();
    EXPECT_TRUE(windows.Boxes.empty());
    EXPECT_FALSE(files.Exists("C:\\TEMP\\~vx7.dir"));
    EXPECT_FALSE(Contains(log, "extract into C:\\TEMP\\~vx7.dir"));

    log.clear();
    // In silent mode the same short library ends the run without deleting anything in the source
    // folder, whose package files stay.
    Run("/S");
    EXPECT_TRUE(windows.Boxes.empty());
    EXPECT_TRUE(files.Exists("D:\\DIST\\_SETUP.LST"));
    EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const std::string& e) {
        return e.rfind("del ", 0) == 0 || e.rfind("rmdir ", 0) == 0;
    }));
}

TEST_F(BootstrapSequence, UnopenableTitleFileShowsTheGenericBoxAndKeepsTheDirectory) {
    files.FailTitleOpen = true;
    random.Script = {9};
    Run();
    EXPECT_EQ(FinalBox(), texts::kGenericError);
    // Unlike the short-title case, a title file that cannot be opened leaves the working directory
    // in place.
    EXPECT_TRUE(files.Exists("C:\\TEMP\\~vx9.dir"));
}

TEST_F(BootstrapSequence, ExtractionFailureKeepsWindowsAndFiles) {
    extractor.Fail = true;
    random.Script = {12};
    Run();
    EXPECT_EQ(FinalBox(), std::string(texts::kDetailedHeading) + texts::kExtractionFailed);
    // The windows stay up and the extracted files stay in the working directory when extraction
    // fails.
    EXPECT_FALSE(Contains(log, "destroy windows"));
    EXPECT_FALSE(Contains(log, "execute"));
    EXPECT_TRUE(files.Exists("C:\\TEMP\\~vx12.dir\\readme.txt"));
}

// What raises inside the launch stage (running out of memory) is the
// stage's failure, named in the box; a start that fails is not.
TEST_F(BootstrapSequence, LaunchFailureIsReportedAfterTheWindowsAreGone) {
    launcher.RunOutOfMemory = true;
    Run();
    EXPECT_EQ(FinalBox(), std::string(texts::kDetailedHeading) + texts::kLaunchFailed);
    // The launch failure's box comes after the windows are destroyed.
    EXPECT_LT(IndexOf(log, "destroy windows"), IndexOf(log, "box"));
}

// However the second stage ends, or if it never starts, the run goes on
// alike: no box, the directory purged, no restart.
struct SecondStageEnd {
    const char* Name;
    std::function<void(FakeLauncher&, FakeExtractor&)> arrange;
};

void PrintTo(const SecondStageEnd& c, std::ostream* out) { *out << c.Name; }

// Each case still logs "execute": a package without setup.exe, or a refused start, is tried and
// then ends like a normal run.
const SecondStageEnd kSecondStageEnds[] = {
    {"Ended", [](FakeLauncher&, FakeExtractor&) {}},
    {"NoSetupAmongTheFiles",
     [](FakeLauncher&, FakeExtractor& extractor) { extractor.Names = std::vector<std::string>{"a.txt"}; }},
    {"StartRefused", [](FakeLauncher& launcher, FakeExtractor&) { launcher.RefuseStart = true; }},
};

class SecondStageEnds : public BootstrapSequence, public ::testing::WithParamInterface<SecondStageEnd> {};

TEST_P(SecondStageEnds, PurgesSilently) {
    GetParam().arrange(launcher, extractor);
    random.Script = {20};
    Run();
    EXPECT_TRUE(Contains(log, "execute"));
    EXPECT_TRUE(windows.Boxes.empty()) << FinalBox();
    EXPECT_FALSE(files.Exists("C:\\TEMP\\~vx20.dir"));
    EXPECT_FALSE(Contains(log, "restart"));
}

INSTANTIATE_TEST_SUITE_P(Ends, SecondStageEnds, ::testing::ValuesIn(kSecondStageEnds),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(BootstrapSequence, RestartMarkerIsDeletedThenPurgedThenRestartRequested) {
    launcher.LeaveMarker = true;
    random.Script = {30};
    Run();
    const auto marker = IndexOf(log, "del C:\\TEMP\\~vx30.dir\\~~~~~~~~.~~~");
    const auto purge = IndexOf(log, "rmdir C:\\TEMP\\~vx30.dir\\");
    const auto privilege = IndexOf(log, "privilege");
    const auto restart = IndexOf(log, "restart");
    // Guards the ordering checks below, since IndexOf would return log.size() for a missing
    // restart.
    ASSERT_LT(restart, static_cast<std::ptrdiff_t>(log.size()));
    // The required order is marker deletion, then purge, then the privilege request, then the
    // restart request.
    EXPECT_LT(marker, purge);
    EXPECT_LT(purge, privilege);
    EXPECT_LT(privilege, restart);
    // Recorded as a planned restart that an application's installation
    // asked for, not as an unplanned one with no reason.
    EXPECT_EQ(launcher.RestartReason & 0x00FF0000u, 0x00040000u) << "major reason: application";
    EXPECT_EQ(launcher.RestartReason & 0x0000FFFFu, 0x00000002u) << "minor reason: installation";
    EXPECT_NE(launcher.RestartReason & 0x80000000u, 0u) << "planned";
    EXPECT_FALSE(files.Exists("C:\\TEMP\\~vx30.dir"));
}

// What the second stage leaves held open is queued for the restart it asked
// for, before the request, and the run ends as quietly as ever.
TEST_F(BootstrapSequence, HeldLeftoversAreQueuedBeforeTheRestartIsRequested) {
    launcher.LeaveMarker = true;
    random.Script = {32};
    // The held readme keeps the purge from removing it and its directory, so both must be queued
    // for removal at restart.
    files.Hold("C:\\TEMP\\~vx32.dir\\readme.txt", -1);
    Run();
    EXPECT_TRUE(windows.Boxes.empty());
    // Expected in this order: the held file's path in upper case, then the working directory.
    EXPECT_EQ(files.QueuedForRestart,
              (std::vector<std::string>{"C:\\TEMP\\~VX32.DIR\\README.TXT", "C:\\TEMP\\~vx32.dir"}));
    EXPECT_LT(IndexOf(log, "queue C:\\TEMP\\~vx32.dir"), IndexOf(log, "privilege"));
    EXPECT_LT(IndexOf(log, "privilege"), IndexOf(log, "restart"));
    EXPECT_FALSE(files.Exists("C:\\TEMP\\~vx32.dir\\setup.exe"));
}

TEST_F(BootstrapSequence, ADirectoryNamedLikeTheMarkerIsNoMarker) {
    launcher.MarkerAsDirectory = true;
    random.Script = {31};
    Run();
    // A directory with the marker's name does not trigger a restart.
    EXPECT_FALSE(Contains(log, "restart"));
    // The purge ran: the files are gone, the sub-directory keeps the directory.
    EXPECT_FALSE(files.Exists("C:\\TEMP\\~vx31.dir\\setup.exe"));
    EXPECT_TRUE(files.Exists("C:\\TEMP\\~vx31.dir\\~~~~~~~~.~~~"));
}

TEST_F(BootstrapSequence, SplashDecidesThePlacement) {
    windows.SplashFile = true;
    // The presence of a splash moves the main window from centred to bottom-right.
    Run();
    EXPECT_TRUE(Contains(log, "show main bottom-right"));
    // The pictures are read beside the program first, and the splash is
    // given them.
    EXPECT_EQ(log.at(0), "hold splash in D:\\DIST\\");
    EXPECT_EQ(log.at(1), "splash");
    // The check compares pointers: the splash must receive the extractor's own object.
    EXPECT_EQ(windows.SplashGiven, &extractor.Splash);
}

TEST_F(BootstrapSequence, SplashOutOfMemoryLeavesTheSequenceUnhandled) {
    windows.SplashRunsOutOfMemory = true;
    // The bad_alloc escapes Run uncaught, and no box is shown for it.
    EXPECT_THROW(Run(), std::bad_alloc);
    EXPECT_TRUE(windows.Boxes.empty());
}

TEST_F(BootstrapSequence, SourceDirComesFromTheExecutablesPath) {
    // With the executable at a drive root, the source folder is "D:\" with its backslash kept.
    files.ExePath = "D:\\SETUP.EXE";
    files.AddFile("D:\\_SETUP.LST");
    files.AddFile("D:\\_SETUP.z");
    files.AddFile("D:\\_SETUP.LIB", LibraryWithTitle("root"));
    Run();
    EXPECT_EQ(sourceDir, "D:\\");
    // The substring starts at the first space, after the program path; if the run had not reached
    // the launch, find would return npos and substr would throw, so this also shows that the
    // lower-case _SETUP.z was accepted.
    EXPECT_EQ(launcher.CommandLine.substr(launcher.CommandLine.find(' ')), " \"D:\\\" /sourcepath \"D:\\\"");
}

// A double-byte character whose second byte is 0x5C, the backslash's.
struct TrailCharacter {
    const char* Name;
    // Set as the fake's system code page, so that path splitting treats the two bytes as one
    // character.
    const CodePage* Page;
    std::string Bytes;
};

void PrintTo(const TrailCharacter& c, std::ostream* out) { *out << c.Name; }

const TrailCharacter kTrailCharacters[] = {
    {"Cp936", &kCodePage936, "\xDF\x5C"},  // 運
    {"Cp950", &kCodePage950, "\xA5\x5C"},  // 功
};

class TrailByteInPaths : public BootstrapSequence, public ::testing::WithParamInterface<TrailCharacter> {};

// A renamed Setup.exe whose name holds the character still finds its
// package beside it, and a temporary folder whose name ends in it still
// receives the working directory inside it.
TEST_P(TrailByteInPaths, SourceAndTemporaryFoldersAreCutAtCharacters) {
    // The executable's name starts with the character, so cutting at the last 0x5C byte would
    // wrongly split inside it.
    const std::string c = GetParam().Bytes;
    files.SystemCodePage = GetParam().Page;
    files.ExePath = "D:\\DIST\\" + c + "Setup.exe";
    files.AddDirectory("C:\\" + c);
    // The temporary folder's name ends in the character's 0x5C byte, and the expected work
    // directory shows that a real backslash is still appended before ~vx5.dir.
    files.Temp = "C:\\" + c;
    random.Script = {5};
    Run();
    EXPECT_TRUE(windows.Boxes.empty()) << FinalBox();
    EXPECT_EQ(sourceDir, "D:\\DIST\\");
    EXPECT_EQ(workDir, "C:\\" + c + "\\~vx5.dir\\");
    EXPECT_EQ(launcher.Program, "C:\\" + c + "\\~vx5.dir\\setup.exe");
    EXPECT_FALSE(files.Exists(workDir));
    // The temporary folder itself survives the purge of the working directory.
    EXPECT_TRUE(files.IsDirectory("C:\\" + c));
}

INSTANTIATE_TEST_SUITE_P(CodePages, TrailByteInPaths, ::testing::ValuesIn(kTrailCharacters),
                         [](const auto& param) { return std::string(param.param.Name); });

// A package that its seal refuses stops the run before anything is made:
// one box, its own exit code, in either mode.
class BrokenSeal : public BootstrapSequence, public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenSeal, ShowsOneBoxMakesNothingAndEndsWithItsCode) {
    extractor.Seal = SealCheck::Broken;
    Run(GetParam());
    // The seal box is the only box in either mode, with no generic box after it.
    EXPECT_EQ(windows.Boxes, std::vector<std::string>{texts::kPackageNotSealed});
    EXPECT_EQ(exitCode, Bootstrap::kSealMismatchExitCode);
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(Contains(log, "hold package in D:\\DIST\\"));
    EXPECT_EQ(files.TempPathCalls, 0);
    EXPECT_FALSE(Contains(log, "show main centred"));
    // The check of the seal precedes any temporary path, window, library read, extraction or
    // launch.
    EXPECT_FALSE(Contains(log, "read the held library"));
    for (const std::string& event : log) {
        EXPECT_EQ(event.rfind("extract", 0), std::string::npos) << event;
        EXPECT_EQ(event.rfind("execute", 0), std::string::npos) << event;
    }
    EXPECT_FALSE(files.Exists("D:\\DIST\\readme.txt"));
}

// A splash picture that the seal refuses is never parsed: the run ends
// as for the package, before the splash and before the package is looked at.
TEST_P(BrokenSeal, ARefusedSplashPictureIsNeverShown) {
    // The splash is refused while the package seal matches, so only the splash check can end the
    // run.
    windows.SplashFile = true;
    extractor.SplashSeal = SealCheck::Broken;
    extractor.Seal = SealCheck::Matches;
    Run(GetParam());
    EXPECT_EQ(windows.Boxes, std::vector<std::string>{texts::kPackageNotSealed});
    EXPECT_EQ(exitCode, Bootstrap::kSealMismatchExitCode);
    EXPECT_TRUE(Contains(log, "hold splash in D:\\DIST\\"));
    for (const std::string& event : log) {
        // Nothing starting with "splash" is logged, although "hold splash in …" is, because rfind
        // at 0 only matches a leading "splash".
        EXPECT_EQ(event.rfind("splash", 0), std::string::npos) << event;
        EXPECT_EQ(event.rfind("hold package", 0), std::string::npos) << event;
        EXPECT_EQ(event.rfind("show main", 0), std::string::npos) << event;
    }
    EXPECT_EQ(files.TempPathCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, BrokenSeal, ::testing::Values("", "/S"),
                         [](const auto& param) { return std::string(param.index == 0 ? "Temporary" : "Silent"); });

TEST_F(BootstrapSequence, MatchingSealReadsTheTitleFromTheHeldFile) {
    // The file by its name says otherwise: only the held one counts.
    extractor.Seal = SealCheck::Matches;
    // The held bytes carry the title "Held", while FailTitleOpen makes a read by name fail, so the
    // title shown proves which source was used.
    extractor.HeldLibraryBytes = LibraryWithTitle("Held");
    files.FailTitleOpen = true;
    random.Script = {7};
    Run();
    EXPECT_EQ(windows.Title, "Held");
    EXPECT_TRUE(windows.Boxes.empty());
    EXPECT_EQ(exitCode, 0);
    // The package is held before the working directory's name is drawn.
    EXPECT_LT(IndexOf(log, "hold package in D:\\DIST\\"), IndexOf(log, "seed"));
    EXPECT_TRUE(Contains(log, "extract into C:\\TEMP\\~vx7.dir"));
    EXPECT_TRUE(Contains(log, "execute"));
}

TEST_F(BootstrapSequence, UnsealedProgramReadsTheTitleByNameAndEndsWithZero) {
    Run();
    // With the extractor's default seal state, the held library is not read and the title comes
    // from the file by its name.
    EXPECT_FALSE(Contains(log, "read the held library"));
    EXPECT_EQ(windows.Title, "My App");
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace vx::testing
