// The second stage's work to its real end: installers that relaunch
// themselves from the working folder, a copy started from outside the run's
// processes, the application started at the end (not waited for), a new
// setup.exe held by an on-access scanner, and a temporary folder too long
// for the package's names.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <ostream>

#include "install_run/install_run_fixture.hpp"

namespace vx::e2e {
namespace {

// The working folder while the run is on, once it is there.
std::optional<std::filesystem::path> WorkingFolderNow(const std::filesystem::path& temp) {
    for (const std::wstring& name : NamesIn(temp)) {
        if (name.rfind(L"~vx", 0) == 0) return temp / name;
    }
    return std::nullopt;
}

bool StillRuns(DWORD processId) {
    const OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return process.get() != nullptr && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

class WholeWork : public InstallRunCase {
protected:
    // What the last member of a relaunch chain wrote, or nothing yet.
    std::string CopyRecord() const {
        return folder->IsFile(L"stage2-record.txt.copy") ? folder->ReadFile(L"stage2-record.txt.copy") : "";
    }
    // A package of the second stage and two more files.
    PackageSpec Package(const std::string& configuration) const {
        return SecondStagePackage("whole work", configuration, {{"readme.txt", "text"}, {"engine.dll", Noise(20000, 9)}});
    }
};

struct RelaunchCase {
    const char* Name;
    int Members;  // processes in the chain after the second stage
    bool Breakaway;  // the copy is started with CREATE_BREAKAWAY_FROM_JOB
};

void PrintTo(const RelaunchCase& c, std::ostream* out) { *out << c.Name; }

const RelaunchCase kRelaunches[] = {
    {"CopyOfItself", 1, false},
    {"GrandchildChain", 3, false},
    // It asks to leave the run's job, and may: it is still the work, by
    // its program's place.
    {"CopyLeavingTheJob", 1, true},
};

class Relaunch : public WholeWork, public testing::WithParamInterface<RelaunchCase> {};

// The second stage starts a copy of itself from the working folder (or a
// chain of them) and ends at once; the copy does the work 3 s later. The
// run waits for it: the copy finds every file, and the folder is purged
// only after it has ended.
TEST_P(Relaunch, IsWaitedForAndFindsEveryFile) {
    const RelaunchCase& c = GetParam();
    WritePackage(*folder, L"src",
                 Package("relaunch=" + std::to_string(c.Members) + "\n" + (c.Breakaway ? "breakaway=1\n" : "")));

    ProcessRun run(InstallRun(L""));
    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    const std::string copy = CopyRecord();  // read at once: what had happened when the run ended
    EXPECT_EQ(result.Code, 0u);
    EXPECT_FALSE(run.SawMessageBox()) << run.DescribeEvents();
    ASSERT_EQ(SecondStageStarts().size(), 1u);
    EXPECT_EQ(copy.find("relaunch_error="), std::string::npos) << "the copy could not be started:\n" << copy;
    EXPECT_NE(copy.find("copy_end"), std::string::npos) << "the run ended before the relaunched copy";
    EXPECT_NE(copy.find("copy_files=4\n"), std::string::npos) << "the copy found the folder purged:\n" << copy;
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "purged after the copy:\n" << Describe(folder->Snapshot(L"tmp"));
}

INSTANTIATE_TEST_SUITE_P(Chain, Relaunch, testing::ValuesIn(kRelaunches),
                         [](const auto& param) { return std::string(param.param.Name); });

// The copy is started not by the second stage but by another process, as
// an elevation through the system's service does: it is outside the run's
// process tree, its program in the working folder.
TEST_F(WholeWork, CopyStartedFromOutsideTheTreeIsWaitedFor) {
    WritePackage(*folder, L"src", Package("sleep=3000\n"));

    ProcessRun run(InstallRun(L""));
    const std::uint64_t deadline = GetTickCount64() + kRunTimeout;
    while (SecondStageStarts().empty() && GetTickCount64() < deadline) Sleep(20);
    ASSERT_EQ(SecondStageStarts().size(), 1u) << run.DescribeEvents();
    const std::optional<std::filesystem::path> work = WorkingFolderNow(tempDir);
    ASSERT_TRUE(work.has_value());

    // This process starts it, with the record's place in its environment.
    SetEnvironmentVariableW(L"VX_STAGE2_RECORD", recordFile.c_str());
    const std::filesystem::path program = *work / L"setup.exe";
    std::wstring line = L"setup.exe copy 1";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const bool started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        work->c_str(), &startup, &info) != FALSE;
    SetEnvironmentVariableW(L"VX_STAGE2_RECORD", nullptr);
    ASSERT_TRUE(started) << LastErrorText("CreateProcessW");
    const OwnedHandle copyProcess(info.hProcess);
    const OwnedHandle copyThread(info.hThread);

    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    const std::string copy = CopyRecord();
    EXPECT_EQ(result.Code, 0u);
    EXPECT_NE(copy.find("copy_end"), std::string::npos) << "the run ended before the copy started from outside";
    EXPECT_NE(copy.find("copy_files=4\n"), std::string::npos) << "the copy found the folder purged:\n" << copy;
    WaitForSingleObject(copyProcess.get(), 10000);
    EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
}

struct ApplicationCase {
    const char* Name;
    const char* Configuration;  // beside the application's path
};

void PrintTo(const ApplicationCase& c, std::ostream* out) { *out << c.Name; }

const ApplicationCase kApplications[] = {
    {"InTheJob", ""},
    // Started with CREATE_BREAKAWAY_FROM_JOB: it may leave the job.
    {"LeavingTheJob", "breakaway=1\n"},
};

class Application : public WholeWork, public testing::WithParamInterface<ApplicationCase> {};

// The installed application, started from its own folder at the end of
// the install, runs on for a minute: the run purges and ends at once.
TEST_P(Application, StartedFromAnotherFolderIsNotWaitedFor) {
    const std::filesystem::path app = folder->CopyProgram(VX_STAGE2_PROBE_EXE, L"app.exe");
    WritePackage(*folder, L"src", Package("app=" + ToUtf8(app.wstring()) + "\n" + GetParam().Configuration));

    ProcessRun run(InstallRun(L""));
    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    const std::string record = folder->ReadFile(L"stage2-record.txt");
    const std::size_t at = record.find("app=");
    ASSERT_NE(at, std::string::npos) << "the application was not started:\n" << record;
    const DWORD appId = std::stoul(record.substr(at + 4));
    const bool appRuns = StillRuns(appId);
    // End it rather than leave it to linger past the case.
    if (const OwnedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, appId)); process.get()) {
        TerminateProcess(process.get(), 0);
        WaitForSingleObject(process.get(), 5000);
    }
    EXPECT_TRUE(appRuns) << "the application ended before the run: nothing was shown";
    const Milliseconds floor = PacingFloor(Package("").Entries);
    std::printf("run ended after %llu ms (pacing floor %llu ms)\n", static_cast<unsigned long long>(result.At),
                static_cast<unsigned long long>(floor));
    EXPECT_LT(result.At, floor + 20000) << "the run waited for the application";
    EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
}

INSTANTIATE_TEST_SUITE_P(Start, Application, testing::ValuesIn(kApplications),
                         [](const auto& param) { return std::string(param.param.Name); });

// This process plays an on-access scanner: as soon as the new setup.exe is
// written and closed, it opens it without sharing and holds it.
class HeldByAScanner : public WholeWork {
protected:
    // Opens the working folder's setup.exe without sharing once it can;
    // nothing when the run ends first.
    OwnedHandle HoldSecondStage(DWORD runId) {
        const std::uint64_t deadline = GetTickCount64() + kRunTimeout;
        while (GetTickCount64() < deadline && StillRuns(runId)) {
            if (const auto work = WorkingFolderNow(tempDir)) {
                OwnedHandle held(CreateFileW((*work / L"setup.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
                if (held.get() != INVALID_HANDLE_VALUE) return held;
            }
            Sleep(5);
        }
        return OwnedHandle();
    }
};

TEST_F(HeldByAScanner, ForFourSecondsTheSecondStageStartsOnceFree) {
    WritePackage(*folder, L"src", Package("exit=0\n"));
    ProcessRun run(InstallRun(L""));
    OwnedHandle held = HoldSecondStage(run.ProcessId());
    ASSERT_NE(held.get(), nullptr) << "setup.exe was never written";
    Sleep(4000);
    held = OwnedHandle();

    const ExitResult result = run.WaitForExit(kRunTimeout);
    ASSERT_TRUE(result.Exited) << run.DescribeEvents();
    EXPECT_EQ(result.Code, 0u);
    EXPECT_FALSE(run.SawMessageBox()) << run.DescribeEvents();
    EXPECT_EQ(SecondStageStarts().size(), 1u) << "the start gave up on a program held for 4 s";
    EXPECT_TRUE(folder->List(L"tmp").empty()) << Describe(folder->Snapshot(L"tmp"));
}

// Held past the retries' bound (60 s): the run ends as a failed start
// does, without a box and with exit code 0, and within the bound.
TEST_F(HeldByAScanner, PastTheLimitTheRunEndsQuietlyWithinTheBound) {
    WritePackage(*folder, L"src", Package("exit=0\n"));
    ProcessRun run(InstallRun(L""));
    OwnedHandle held = HoldSecondStage(run.ProcessId());
    ASSERT_NE(held.get(), nullptr) << "setup.exe was never written";
    const std::uint64_t heldAt = GetTickCount64();
    const OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, run.ProcessId()));
    ASSERT_NE(process.get(), nullptr);
    const DWORD waited = WaitForSingleObject(process.get(), 90000);
    const std::uint64_t endedAfter = GetTickCount64() - heldAt;
    held = OwnedHandle();

    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the run did not end within 90 s of the hold";
    const ExitResult result = run.WaitForExit(kRunTimeout);
    std::printf("run ended %llu ms after setup.exe was held\n", static_cast<unsigned long long>(endedAfter));
    EXPECT_EQ(result.Code, 0u);
    EXPECT_FALSE(run.SawMessageBox()) << run.DescribeEvents();
    EXPECT_TRUE(SecondStageStarts().empty());
    // Two seconds with the full gauge come first; then 60 s of retries and
    // at most two of the purge's.
    EXPECT_GE(endedAfter, 58000u) << "the start was not retried";
    EXPECT_LE(endedAfter, 70000u);
}

// A temporary path short enough for the system (under 260 characters) but
// too long for the working folder and the package's names within the ANSI
// calls' limit: its short form is taken, and the second stage starts with
// a command line and current directory of that form.
TEST_F(WholeWork, TemporaryPathTooLongForTheNamesTakesItsShortForm) {
    PackageSpec spec = Package("exit=0\n");
    const std::string longName = std::string(40, 'n') + ".txt";
    spec.Entries.emplace_back(longName, "a long name");
    WritePackage(*folder, L"src", spec);

    constexpr std::size_t kTempLength = 230;  // without its backslash
    const std::filesystem::path longTemp = MakeLongFolder(tempDir, kTempLength);
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(longTemp.c_str(), shortForm, MAX_PATH), 0u) << LastErrorText("short form");
    const std::string shortText = ToUtf8(shortForm);

    const auto workFolders = InstallInto(longTemp);
    ASSERT_EQ(workFolders.size(), 1u) << "the working folder, in the same folder by its short form";
    const auto starts = SecondStageStarts();
    ASSERT_EQ(starts.size(), 1u);
    const std::string workDir = starts[0].Directory + "\\";
    std::printf("second stage ran in: %s\n", workDir.c_str());
    EXPECT_EQ(workDir.rfind(shortText + "\\~vx", 0), 0u) << "not in the short form " << shortText;
    const std::string source = SourceDirText();
    EXPECT_EQ(starts[0].CommandLine, workDir + "setup.exe \"" + source + "\" /sourcepath \"" + source + "\"");
    EXPECT_EQ(SeenByTheSecondStage(FromAscii(longName)), "a long name");
    EXPECT_TRUE(NamesIn(longTemp).empty()) << Describe(SnapshotOf(longTemp));
}

}  // namespace
}  // namespace vx::e2e
