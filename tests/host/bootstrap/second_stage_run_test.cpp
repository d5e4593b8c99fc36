#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <vector>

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
    LaunchOutcome Run() {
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
    EXPECT_EQ(Run(), LaunchOutcome::Ended);
    EXPECT_EQ(launcher.Snapshots, c.LooksTaken);
    EXPECT_EQ(launcher.Pauses, std::vector<std::uint32_t>(c.LooksTaken - 1, kWorkPollInterval));
    EXPECT_EQ(launcher.StartsAt.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Looks, SecondStageWait, ::testing::ValuesIn(kWaitCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A start refused because the program file is held is tried again after
// 100 ms, then after pauses that double up to 2 s; the last attempt is at
// 60 s after the first. Any other refusal, and a program still held at
// 60 s, is a failed start as before.
struct StartCase {
    const char* Name;
    int HeldStarts;  // -1: for good
    bool RefusedOtherwise;
    LaunchOutcome Outcome;
    std::size_t Attempts;  // 0: as many as fit in 60 s
    std::vector<std::uint32_t> FirstPauses;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.Name; }

const StartCase kStartCases[] = {
    {"FreeAtOnce", 0, false, LaunchOutcome::Ended, 1, {}},
    {"HeldForAFewAttempts", 5, false, LaunchOutcome::Ended, 6, {100, 200, 400, 800, 1600}},
    {"HeldForGood", -1, false, LaunchOutcome::NotStarted, 0, {100, 200, 400, 800, 1600, 2000, 2000, 2000}},
    {"RefusedForAnotherReason", 0, true, LaunchOutcome::NotStarted, 1, {}},
    {"HeldThenRefused", 2, true, LaunchOutcome::NotStarted, 3, {100, 200}},
};

class SecondStageStart : public SecondStageRunTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SecondStageStart, RetriesAHeldProgramWithinTheLimit) {
    const StartCase& c = GetParam();
    launcher.HeldStarts = c.HeldStarts;
    launcher.RefuseStart = c.RefusedOtherwise;
    EXPECT_EQ(Run(), c.Outcome);
    if (c.Attempts != 0) {
        EXPECT_EQ(launcher.StartsAt.size(), c.Attempts);
        EXPECT_EQ(launcher.Pauses, c.FirstPauses);
        return;
    }

    // Held for good: the doubling, then 2 s pauses until the limit, the
    // last attempt at 60 s (the fake clock also ticks once per reading).
    ASSERT_GE(launcher.Pauses.size(), c.FirstPauses.size());
    EXPECT_EQ(std::vector<std::uint32_t>(launcher.Pauses.begin(), launcher.Pauses.begin() + c.FirstPauses.size()),
              c.FirstPauses);
    for (std::uint32_t pause : launcher.Pauses) EXPECT_LE(pause, 2000u);
    const std::uint32_t lastAttempt = launcher.StartsAt.back() - launcher.StartsAt.front();
    EXPECT_GE(lastAttempt, 60000u) << "tried until the limit";
    EXPECT_LE(lastAttempt, 60000u + static_cast<std::uint32_t>(launcher.StartsAt.size()));
    EXPECT_EQ(launcher.Snapshots, 0) << "nothing ran, nothing to wait for";
}

INSTANTIATE_TEST_SUITE_P(Starts, SecondStageStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The clock wraps after 49.7 days; the limit holds across the wrap.
TEST_F(SecondStageRunTest, HeldProgramLimitHoldsAcrossTheCounterWrap) {
    FakeClock wrapping(0xFFFFF000u);
    FakeLauncher held{log, files, wrapping};
    held.HeldStarts = -1;
    EXPECT_EQ(RunSecondStage(held, wrapping, "C:\\W\\setup.exe", "x", kShowAsCreated, "C:\\W\\"),
              LaunchOutcome::NotStarted);
    const std::uint32_t paused = std::accumulate(held.Pauses.begin(), held.Pauses.end(), 0u);
    EXPECT_GE(paused + static_cast<std::uint32_t>(held.StartsAt.size()) * 2, 60000u);
    EXPECT_LE(paused, 60000u);
}

}  // namespace
}  // namespace vx::testing
