// Install runs in temporary mode from start to end: the files extracted
// into a fresh working folder, the second stage started there with the
// source folder on its command line, the restart request, and the purge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "install_run/install_run_fixture.hpp"

namespace vx::e2e {
namespace {

// A bystander with a top-level window that logs every question about
// ending the session: under Wine that is what a restart request does.
class RestartWitness {
public:
    explicit RestartWitness(const std::filesystem::path& log) : log_(log), run_(Options(log)) {
        const std::uint64_t deadline = GetTickCount64() + kRunTimeout;
        while (this->Log().find("ready") == std::string::npos && GetTickCount64() < deadline) Sleep(20);
        if (this->Log().find("ready") == std::string::npos) throw std::runtime_error("the restart witness did not start");
    }

    std::string Log() const {
        std::ifstream in(log_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool AskedToEndSession() const { return Log().find("queryendsession") != std::string::npos; }
    // Waits a while for a question that may still be on its way.
    bool AskedToEndSessionWithin(Milliseconds timeout) const {
        const std::uint64_t deadline = GetTickCount64() + timeout;
        while (!AskedToEndSession() && GetTickCount64() < deadline) Sleep(50);
        return AskedToEndSession();
    }

private:
    static RunOptions Options(const std::filesystem::path& log) {
        RunOptions options;
        options.Program = ToWindowsPath(VX_RESTART_WITNESS_EXE);
        options.Arguments = log.wstring();
        return options;
    }
    std::filesystem::path log_;
    ProcessRun run_;  // killed when the case ends
};

// How long a restart request may take to reach the witness: it passes
// through a helper process that Wine starts for it.
constexpr Milliseconds kRestartRequestDelay = 5000;

bool Contains(const std::vector<std::string>& lines, std::string_view part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "  " + line + "\n";
    return text;
}

// A package of several files beside the second stage: text, bytes that
// take more than one read, and an empty file with no stream at all
// (compressed size 0, checksum 1) in the middle, so the entry after it
// proves that the data file's position was kept.
std::vector<PackageEntry> FullPackageEntries(const std::string& configuration) {
    std::vector<PackageEntry> entries = SecondStageEntries(configuration);
    entries.emplace_back("readme.txt", std::string(3000, 'r') + "\r\nend of text\r\n");
    PackageEntry empty("empty.dat", "");
    empty.CompressedSizeOverride = 0;
    empty.StreamOmitted = true;
    entries.push_back(empty);
    entries.emplace_back("data.bin", Noise(40000, 7));
    entries.emplace_back("Mixed Case Name.TXT", "keeps its letter case");
    return entries;
}

class TemporaryRun : public InstallRunCase {};

TEST_F(TemporaryRun, ExtractsEverythingRunsTheSecondStageOnceThenPurges) {
    PackageSpec spec;
    spec.Title = "示例程序";
    spec.Entries = FullPackageEntries("exit=0\n");
    WritePackage(*folder, L"src", spec);
    const FolderSnapshot source = folder->Snapshot(L"src");
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    ExpectEndWithoutBox(run);
    EXPECT_TRUE(run.SawVisibleWindow()) << "the progress window was up during the extraction";

    const auto workFolders = WorkingFoldersAdded(temp);
    ASSERT_EQ(workFolders.size(), 1u) << "one working folder is made";
    const std::string workDir = WorkDirText(workFolders[0]);
    const std::string sourceDir = SourceDirText();

    const auto starts = SecondStageStarts();
    ASSERT_EQ(starts.size(), 1u) << "the second stage runs exactly once";
    const SecondStageStart& start = starts[0];
    std::printf("second stage started as: %s\nin: %s\n", start.CommandLine.c_str(), start.Directory.c_str());
    EXPECT_EQ(start.CommandLine, workDir + "setup.exe \"" + sourceDir + "\" /sourcepath \"" + sourceDir + "\"");
    EXPECT_EQ(start.Directory + "\\", workDir);
    EXPECT_EQ(start.StartupFlags, static_cast<unsigned long>(STARTF_USESHOWWINDOW));
    EXPECT_EQ(start.ShowState, static_cast<unsigned long>(SW_SHOW));
    EXPECT_EQ(start.ParentProcessId, run.ProcessId()) << "started by the bootstrapper itself";
    EXPECT_EQ(start.VisibleParentWindows, 0) << Join(start.ParentWindows);
    EXPECT_FALSE(Contains(start.ParentWindows, "VxForm"))
        << "the progress window is destroyed before the second stage starts:\n" << Join(start.ParentWindows);

    // What the second stage found in its directory is the package, exactly.
    std::vector<std::wstring> packed;
    for (const PackageEntry& entry : spec.Entries) {
        packed.push_back(FromAscii(entry.Name));
        EXPECT_EQ(SeenByTheSecondStage(FromAscii(entry.Name)), entry.Content) << entry.Name;
    }
    std::vector<std::wstring> seen = NamesSeenByTheSecondStage();
    std::sort(packed.begin(), packed.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, packed) << "the working folder holds the listed files and nothing else";

    EXPECT_TRUE(folder->List(L"tmp").empty()) << "the working folder is purged:\n" << Describe(folder->Snapshot(L"tmp"));
    EXPECT_EQ(folder->Snapshot(L"src"), source) << "the package is only read";
}

// The bootstrapper's own waits make up the least a run can take: 50 ms
// per read of the data file and once more per entry, and the two seconds
// with the full gauge. Only the floor is checked; the machine decides the
// rest.
TEST_F(TemporaryRun, LastsAtLeastItsPacing) {
    const PackageSpec spec =
        SecondStagePackage("pacing", "exit=0\n", {{"large.bin", Noise(100000, 3)}, {"small.txt", "small"}});  // seven reads
    WritePackage(*folder, L"src", spec);
    const Milliseconds floor = PacingFloor(spec.Entries);

    ProcessRun run(InstallRun(L""));
    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    ASSERT_EQ(SecondStageStarts().size(), 1u) << "the run went all the way";
    EXPECT_GE(result.At, floor) << "the run took " << result.At << " ms, less than its pacing of " << floor << " ms";
    std::printf("run took %llu ms; pacing floor %llu ms\n", static_cast<unsigned long long>(result.At),
                static_cast<unsigned long long>(floor));
}

// The second stage asks for a restart by leaving the marker file: the
// marker and the working folder go, and the session is asked to end.
// (Under Wine nothing restarts: every top-level window is asked whether
// the session may end, and a program that agrees is ended, as a restart
// would end it. The test program itself has no such window.)
TEST_F(TemporaryRun, MarkerLeftBySecondStageIsDeletedThenRestartIsRequested) {
    WritePackage(*folder, L"src", SecondStagePackage("restart", "marker=1\n", {{"readme.txt", "text"}}));
    const FolderSnapshot source = folder->Snapshot(L"src");
    RestartWitness witness(folder->Path(L"witness.log"));
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    ExpectEndWithoutBox(run);

    ASSERT_EQ(SecondStageStarts().size(), 1u);
    ASSERT_EQ(WorkingFoldersAdded(temp).size(), 1u);
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "marker and working folder are gone:\n"
                                              << Describe(folder->Snapshot(L"tmp"));
    EXPECT_TRUE(witness.AskedToEndSessionWithin(kRestartRequestDelay)) << "no restart was requested:\n" << witness.Log();
    EXPECT_EQ(folder->Snapshot(L"src"), source);
}

struct LaunchOutcomeCase {
    const char* Name;
    bool WithSecondStage;
    const char* Configuration;  // the second stage's stage2.cfg
    // What the purge leaves in the working folder: nothing, or the
    // marker's name as a directory, which is no marker and no plain file.
    bool MarkerDirectoryLeft;
};

void PrintTo(const LaunchOutcomeCase& c, std::ostream* out) { *out << c.Name; }

const LaunchOutcomeCase kLaunchOutcomes[] = {
    {"SecondStageExitsNonZero", true, "exit=3\n", false},
    {"SecondStageExitsWithAllBitsSet", true, "exit=-1\n", false},
    {"NoSecondStageInThePackage", false, "", false},
    {"MarkerNameIsADirectory", true, "marker=dir\n", true},
};

class LaunchOutcome : public InstallRunCase, public testing::WithParamInterface<LaunchOutcomeCase> {};

// Whatever the second stage does short of leaving the marker file, and
// when there is none to start, the run ends quietly: the working folder
// purged, no box, no restart request.
TEST_P(LaunchOutcome, PurgesWithoutBoxOrRestart) {
    const LaunchOutcomeCase& c = GetParam();
    PackageSpec spec;
    spec.Title = "outcome";
    if (c.WithSecondStage) spec.Entries = SecondStageEntries(c.Configuration);
    spec.Entries.emplace_back("readme.txt", "text");
    spec.Entries.emplace_back("data.bin", Noise(20000, 11));
    WritePackage(*folder, L"src", spec);
    const FolderSnapshot source = folder->Snapshot(L"src");
    RestartWitness witness(folder->Path(L"witness.log"));
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    ExpectEndWithoutBox(run);
    EXPECT_EQ(SecondStageStarts().size(), c.WithSecondStage ? 1u : 0u);

    const auto workFolders = WorkingFoldersAdded(temp);
    ASSERT_EQ(workFolders.size(), 1u);
    if (c.MarkerDirectoryLeft) {
        EXPECT_EQ(folder->List(L"tmp"), std::vector<std::wstring>{workFolders[0]});
        EXPECT_EQ(folder->List(L"tmp\\" + workFolders[0]), std::vector<std::wstring>{L"~~~~~~~~.~~~"})
            << "every plain file is deleted; the directory keeps the folder";
    } else {
        EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
    }
    EXPECT_FALSE(witness.AskedToEndSessionWithin(kRestartRequestDelay)) << witness.Log();
    EXPECT_EQ(folder->Snapshot(L"src"), source);
}

INSTANTIATE_TEST_SUITE_P(Launch, LaunchOutcome, testing::ValuesIn(kLaunchOutcomes),
                         [](const auto& param) { return std::string(param.param.Name); });

struct BroadcastCase {
    const char* Name;
    const char* Configuration;
};

void PrintTo(const BroadcastCase& c, std::ostream* out) { *out << c.Name; }

const BroadcastCase kBroadcasts[] = {
    {"SettingChange", "broadcast=settingchange\n"},
    {"DdeInitiate", "broadcast=ddeinitiate\n"},
};

class SecondStageBroadcast : public InstallRunCase, public testing::WithParamInterface<BroadcastCase> {};

// A second stage that sends a message to every top-level window, as
// installers do after changing the environment or to reach Program
// Manager, waits for every answer, the bootstrapper's hidden window's
// included. The bootstrapper answers while it waits: the broadcast
// returns, the second stage ends, and the run purges and ends as usual.
TEST_P(SecondStageBroadcast, IsAnsweredWhileTheBootstrapperWaits) {
    WritePackage(*folder, L"src", SecondStagePackage("broadcast", GetParam().Configuration));
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << "the run never ended: the broadcast waits for an answer\n" << run.DescribeEvents();
    EXPECT_EQ(result.Code, 0u);
    EXPECT_FALSE(run.SawMessageBox()) << run.DescribeEvents();
    std::printf("run ended after %llu ms\n", static_cast<unsigned long long>(result.At));

    const auto starts = SecondStageStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Broadcast, "returned");
    ASSERT_EQ(WorkingFoldersAdded(temp).size(), 1u);
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "the working folder is purged:\n" << Describe(folder->Snapshot(L"tmp"));
}

INSTANTIATE_TEST_SUITE_P(Launch, SecondStageBroadcast, testing::ValuesIn(kBroadcasts),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx::e2e
