#include <gtest/gtest.h>

#include <numeric>
#include <ostream>

#include "bootstrap/second_stage_run.hpp"
#include "fakes.hpp"

namespace vx::testing {
namespace {

// The level is whether the process runs at least at this one's (elevated
// when this one is); the copies a user's unelevated program starts do not.
enum class Level { Ours, Lower };

constexpr RunningProcess Process(bool inTree, ProgramPlace place, Level level = Level::Ours) {
    return RunningProcess{inTree, place, level == Level::Ours};
}
constexpr RunningProcess kTreeInside = Process(true, ProgramPlace::Inside);
constexpr RunningProcess kTreeOutside = Process(true, ProgramPlace::Outside);
constexpr RunningProcess kTreeUnknown = Process(true, ProgramPlace::Unknown);
constexpr RunningProcess kStrangerInside = Process(false, ProgramPlace::Inside);
constexpr RunningProcess kStrangerOutside = Process(false, ProgramPlace::Outside);
constexpr RunningProcess kStrangerUnknown = Process(false, ProgramPlace::Unknown);
constexpr RunningProcess kLowerStrangerInside = Process(false, ProgramPlace::Inside, Level::Lower);
constexpr RunningProcess kLowerTreeInside = Process(true, ProgramPlace::Inside, Level::Lower);
constexpr RunningProcess kLowerStrangerUnknown = Process(false, ProgramPlace::Unknown, Level::Lower);

class SecondStageRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddDirectory("C:");
        files.AddDirectory("C:\\W");
        files.AddFile("C:\\W\\setup.exe");
    }
    LaunchResult Run() {
        return RunSecondStage(launcher, clock, "C:\\W\\setup.exe", "C:\\W\\setup.exe \"D:\\\" /sourcepath \"D:\\\"",
                              kShowAsCreated, "C:\\W\\");
    }

    EventLog log;
    FakeFileSystem files{log};
    FakeClock clock{5000};
    FakeLauncher launcher{log, files, clock};
};

// After the started process has ended, the wait goes on while anything of
// the work still runs. Each row is what the system shows at each look;
// the run ends at the first look where nothing keeps the work going.
struct WaitCase {
    const char* Name;
    std::vector<std::vector<RunningProcess>> Looks;
    int LooksTaken;  // how many looks the wait takes before it ends
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.Name; }

const WaitCase kWaitCases[] = {
    {"NothingLeft", {}, 1},
    // A relaunched copy, still in the tree, its program in the directory.
    {"ChildRunningFromTheDirectory", {{kTreeInside}, {kTreeInside}, {}}, 3},
    // The same copy started through the system's service, or by a child
    // that left the tree: not in the tree, at our level.
    {"StrangerRunningFromTheDirectory", {{kStrangerInside}, {kStrangerInside, kTreeOutside}, {kTreeOutside}}, 3},
    // A copy a program of the user's without elevation started (suspended,
    // for ever): it would hold the run, and it is not the work.
    {"LowerStrangerRunningFromTheDirectory", {{kLowerStrangerInside, kLowerStrangerUnknown}}, 1},
    {"LowerStrangerBesideTheWork", {{kLowerStrangerInside, kStrangerInside}, {kLowerStrangerInside}}, 2},
    // The second stage itself may lower the level of what it starts: still
    // its work.
    {"LowerChildRunningFromTheDirectory", {{kLowerTreeInside, kLowerStrangerInside}, {kLowerStrangerInside}}, 2},
    // The application installed and started at the end, a browser.
    {"ChildRunningFromElsewhere", {{kTreeOutside, kStrangerOutside}}, 1},
    {"StrangersOnly", {{kStrangerOutside, kStrangerUnknown}}, 1},
    // The system will not name the program of a process in the tree: it
    // may be the work's, so it is waited for; a stranger's is not.
    {"ChildWhoseProgramIsNotNamed", {{kTreeUnknown}, {kStrangerUnknown}}, 2},
    // A grandchild chain ending one by one, and out of their start order.
    {"ChainEndingInAnyOrder",
     {{kTreeInside, kTreeInside, kStrangerInside}, {kTreeInside, kStrangerInside}, {kStrangerInside}, {kTreeOutside}},
     4},
    // No job could be made: nothing is in the tree, the program rule alone.
    {"NoJobProgramRuleAlone", {{kStrangerInside, kStrangerOutside}, {kStrangerOutside}}, 2},
};

class SecondStageWait : public SecondStageRunTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SecondStageWait, WaitsWhileTheWorkRunsAndNotForWhatLiesOutside) {
    const WaitCase& c = GetParam();
    launcher.Running.assign(c.Looks.begin(), c.Looks.end());
    launcher.ExitCode = 7;
    const LaunchResult result = Run();
    EXPECT_EQ(result.Outcome, LaunchOutcome::Ended);
    EXPECT_EQ(result.ExitCode, 7u) << "the started process's own code";
    EXPECT_EQ(launcher.Snapshots, c.LooksTaken);
    EXPECT_EQ(launcher.Pauses, std::vector<std::uint32_t>(c.LooksTaken - 1, kWorkPollInterval));
    EXPECT_EQ(launcher.StartsAt.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Looks, SecondStageWait, ::testing::ValuesIn(kWaitCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A start refused because the program file is held is tried again with a
// growing pause; the last attempt is at the limit. Any other refusal, and
// a program still held at the limit, is a failed start as before.
struct StartCase {
    const char* Name;
    int HeldStarts;  // -1: for good
    bool RefusedOtherwise;
    LaunchOutcome Outcome;
    std::size_t Attempts;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.Name; }

const StartCase kStartCases[] = {
    {"FreeAtOnce", 0, false, LaunchOutcome::Ended, 1},
    {"HeldForAFewAttempts", 5, false, LaunchOutcome::Ended, 6},
    {"HeldForGood", -1, false, LaunchOutcome::NotStarted, 0},
    {"RefusedForAnotherReason", 0, true, LaunchOutcome::NotStarted, 1},
    {"HeldThenRefused", 2, true, LaunchOutcome::NotStarted, 3},
};

class SecondStageStart : public SecondStageRunTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SecondStageStart, RetriesAHeldProgramWithinTheLimit) {
    const StartCase& c = GetParam();
    launcher.HeldStarts = c.HeldStarts;
    launcher.RefuseStart = c.RefusedOtherwise;
    const LaunchResult result = Run();
    EXPECT_EQ(result.Outcome, c.Outcome);
    if (c.Attempts != 0) {
        EXPECT_EQ(launcher.StartsAt.size(), c.Attempts);
    }

    // Each pause at least as long as the one before, none longer than the
    // longest, and no attempt after the limit.
    for (std::size_t i = 1; i < launcher.Pauses.size(); ++i) {
        if (i + 1 < launcher.Pauses.size()) {
            EXPECT_GE(launcher.Pauses[i], launcher.Pauses[i - 1]);
        }
        EXPECT_LE(launcher.Pauses[i], kLongestStartRetryPause);
    }
    const std::uint32_t lastAttempt = launcher.StartsAt.back() - launcher.StartsAt.front();
    EXPECT_LE(lastAttempt, kStartRetryLimit + static_cast<std::uint32_t>(launcher.StartsAt.size()))
        << "the fake clock also ticks once per reading";
    if (c.HeldStarts < 0) {
        EXPECT_GE(lastAttempt, kStartRetryLimit) << "tried until the limit";
        EXPECT_EQ(launcher.Snapshots, 0) << "nothing ran, nothing to wait for";
    }
    if (c.RefusedOtherwise) {
        EXPECT_EQ(launcher.Pauses.size(), static_cast<std::size_t>(c.HeldStarts));
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondStageStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The clock wraps after 49.7 days; the limit holds across the wrap.
TEST_F(SecondStageRunTest, HeldProgramLimitHoldsAcrossTheCounterWrap) {
    FakeClock wrapping(0xFFFFF000u);
    FakeLauncher held{log, files, wrapping};
    held.HeldStarts = -1;
    const LaunchResult result = RunSecondStage(held, wrapping, "C:\\W\\setup.exe", "x", kShowAsCreated, "C:\\W\\");
    EXPECT_EQ(result.Outcome, LaunchOutcome::NotStarted);
    const std::uint32_t paused = std::accumulate(held.Pauses.begin(), held.Pauses.end(), 0u);
    EXPECT_GE(paused + static_cast<std::uint32_t>(held.StartsAt.size()) * 2, kStartRetryLimit);
    EXPECT_LE(paused, kStartRetryLimit);
}

}  // namespace
}  // namespace vx::testing
