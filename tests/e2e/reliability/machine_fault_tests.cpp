// Faults of the machine around a run: a disk that fills up, a medium that
// cannot be written, files that cannot be deleted, a second run at the
// same time. Nothing that was there before may be lost, and every run
// ends as the program says it ends.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "crafted_streams.hpp"
#include "file/handle_owners_win32.hpp"
#include "harness/folder_watch.hpp"
#include "reliability_case.hpp"

namespace vx::e2e {
namespace {

// A value of the second stage's record ("key=value" lines).
std::string RecordValue(const std::string& record, const std::string& key) {
    const std::string prefix = key + "=";
    for (std::size_t at = 0; at < record.size();) {
        std::size_t end = record.find('\n', at);
        if (end == std::string::npos) end = record.size();
        const std::string line = record.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        at = end + 1;
    }
    return {};
}

// Why the fixture could not mount the small disk and the read-only medium,
// when it could not (a user without the right to mount, outside the
// namespace tools/run-suites gives the suites); empty when the mounts are there.
std::string MountsUnavailable() {
    std::ifstream in(ToWindowsPath(VX_MOUNTS_UNAVAILABLE_FILE));
    if (!in) return {};
    std::string why((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return why.empty() ? std::string("no reason given") : why;
}

// Waits until a file exists (the second stage writes its record when it
// starts).
bool WaitForFile(const std::filesystem::path& file, Milliseconds timeout) {
    const std::uint64_t until = GetTickCount64() + timeout;
    while (GetTickCount64() < until) {
        if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(20);
    }
    return false;
}

// A package whose second stage is the probe, configured by stage2.cfg.
PackageSpec SecondStagePackage(const std::string& config) {
    PackageSpec spec;
    spec.Title = "可靠性检查";
    spec.Entries = {{"readme.txt", TextBytes(2000)}, {"stage2.cfg", config}, {"setup.exe", ProgramBytes(VX_STAGE2_EXE)}};
    return spec;
}

// A folder on one of the host's mounts, made afresh for the case and
// removed after it.
class MountedFolder {
public:
    explicit MountedFolder(std::filesystem::path path) : path_(std::move(path)) {
        RemoveTree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~MountedFolder() {
        try {
            RemoveTree(path_);
        } catch (const std::exception& failure) {
            std::printf("left behind: %s\n", failure.what());
        }
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::wstring CaseName() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return FromAscii(std::string(info->test_suite_name()) + "_" + info->name());
}

using MachineFault = ReliabilityCase;

// The temporary folder on a 300 KiB disk: the second file fills it.
TEST_F(MachineFault, DiskFullWhileWritingEndsInTheBoxAndKeepsWhatWasWritten) {
    if (const auto why = MountsUnavailable(); !why.empty()) GTEST_SKIP() << why;
    const auto smallDisk = RequiredHostFolder(VX_SMALL_DISK_DIR, "the 300 KiB disk");
    MountedFolder temp(smallDisk / CaseName());

    const std::string firstContent = IncompressibleBytes(60 * 1024, 11);
    const std::string bigContent = IncompressibleBytes(400 * 1024, 12);
    PackageSpec spec;
    spec.Title = "磁盘已满";
    spec.Entries = {{"first.bin", firstContent}, {"big.bin", bigContent}, {"third.txt", "never written"}};
    WritePackage(*folder, L"src", spec);
    const FolderSnapshot package = PackageFilesOf(folder->Path(L"src"));

    RunOptions options = SetupRun(L"");
    options.TempDir = temp.Path();
    ProcessRun run(options);
    ExpectErrorBoxThenExit(run, kExtractionFailedBox);

    const auto made = WorkingFoldersIn(temp.Path());
    ASSERT_EQ(made.size(), 1u) << Describe(SnapshotOf(temp.Path()));
    const auto workDir = made[0];
    EXPECT_EQ(NamesIn(workDir), (std::vector<std::wstring>{L"big.bin", L"first.bin"}));
    EXPECT_TRUE(FileBytes(workDir / L"first.bin") == firstContent) << "the first file must stay whole";
    const std::string partial = FileBytes(workDir / L"big.bin");
    EXPECT_LT(partial.size(), bigContent.size()) << "the disk cannot hold it";
    EXPECT_TRUE(bigContent.compare(0, partial.size(), partial) == 0) << "what was written is the file's start";
    EXPECT_EQ(PackageFilesOf(folder->Path(L"src")), package);
}

// Setup.exe and its package on a medium that refuses every write (a
// read-only bind mount), the files marked read-only as well.
class ReadOnlyMedium : public ReliabilityCase {
protected:
    void SetUp() override {
        ReliabilityCase::SetUp();
        if (const auto why = MountsUnavailable(); !why.empty()) GTEST_SKIP() << why;
        const auto writable = RequiredHostFolder(VX_MEDIUM_DIR, "the medium's writable side");
        const auto readOnly = RequiredHostFolder(VX_READ_ONLY_MEDIUM_DIR, "the read-only medium");
        writer = std::make_unique<MountedFolder>(writable / CaseName());
        medium = readOnly / CaseName();
    }

    // Lays the medium out through its writable side.
    void LayOut(const PackageSpec& spec, const std::string& presentReadme) {
        const auto write = [&](const std::wstring& name, const std::string& bytes) {
            const auto at = writer->Path() / name;
            std::ofstream out(at, std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            ASSERT_TRUE(out.good()) << ToUtf8(at.wstring());
            SetFileAttributesW(at.c_str(), FILE_ATTRIBUTE_READONLY);
        };
        const PackageBytes bytes = BuildPackage(spec);
        write(L"Setup.exe", ProgramBytes(VX_SETUP_EXE));
        write(L"_SETUP.LIB", bytes.Library);
        write(L"_SETUP.LST", bytes.List);
        write(L"_SETUP.z", bytes.Data);
        write(L"readme.txt", presentReadme);

        // The case is only worth something if writing there really fails.
        const auto probe = medium / L"probe.tmp";
        const OwnedHandle created(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        const DWORD error = GetLastError();
        ASSERT_FALSE(created) << "the medium took a new file";
        std::printf("creating a file on the medium fails with error %lu\n", static_cast<unsigned long>(error));
        const OwnedHandle opened(
            CreateFileW((medium / L"readme.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_FALSE(opened) << "a file on the medium opened for writing";
    }

    RunOptions MediumRun(std::wstring arguments) const {
        RunOptions options = SetupRun(std::move(arguments));
        options.Program = medium / L"Setup.exe";
        return options;
    }

    std::unique_ptr<MountedFolder> writer;
    std::filesystem::path medium;
};

// The program never writes beside itself in an install run.
TEST_F(ReadOnlyMedium, InstallRunExtractsIntoTheTemporaryFolderAndStartsTheSecondStage) {
    LayOut(SecondStagePackage("exit=0\n"), "already on the medium");
    const FolderSnapshot before = SnapshotOf(medium);
    const auto record = folder->Path(L"stage2.txt");
    ScopedEnvironmentVariable recordTo(L"VX_STAGE2_RECORD", record.wstring());

    ProcessRun run(MediumRun(L""));
    ExpectEndWithoutBox(run);

    ASSERT_TRUE(folder->IsFile(L"stage2.txt")) << "the second stage did not run\n" << run.DescribeEvents();
    const std::string directory = RecordValue(folder->ReadFile(L"stage2.txt"), "directory");
    EXPECT_NE(directory.find("~vx"), std::string::npos) << directory;
    EXPECT_TRUE(folder->List(L"tmp").empty()) << "the working folder is purged:\n" << Describe(folder->Snapshot(L"tmp"));
    EXPECT_EQ(SnapshotOf(medium), before);
}

// /S writes beside the program: on this medium the first file cannot be
// made, and the file of the same name already there is not cut.
TEST_F(ReadOnlyMedium, SilentRunEndsInTheBoxAndLosesNothing) {
    LayOut(SecondStagePackage("exit=0\n"), "already on the medium");
    const FolderSnapshot before = SnapshotOf(medium);
    FolderWatch temp(tempDir);

    ProcessRun run(MediumRun(L"/S"));
    ExpectErrorBoxThenExit(run, kExtractionFailedBox);

    EXPECT_EQ(SnapshotOf(medium), before) << Describe(SnapshotOf(medium));
    EXPECT_TRUE(temp.Changes().empty()) << "a silent run has no temporary folder";
}

// A folder the purge cannot empty: a read-only file, a sub-folder with
// content, and a file this process holds open without delete sharing.
TEST_F(MachineFault, PurgeCommandLeavesWhatCannotBeDeletedAndSaysNothing) {
    folder->MakeDirectory(L"victim");
    folder->WriteFile(L"victim\\a.txt", "a");
    folder->WriteFile(L"victim\\b.dat", "b");
    folder->WriteFile(L"victim\\locked.txt", "read-only");
    folder->SetAttributes(L"victim\\locked.txt", FILE_ATTRIBUTE_READONLY);
    folder->MakeDirectory(L"victim\\sub");
    folder->WriteFile(L"victim\\sub\\inner.txt", "inner");
    folder->WriteFile(L"victim\\held.txt", "held open");
    const OwnedHandle held(CreateFileW(folder->Path(L"victim\\held.txt").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);

    ProcessRun run(SetupRun(L"D " + folder->Path(L"victim").wstring()));
    ExpectSilentExit(run);

    EXPECT_EQ(folder->List(L"victim"), (std::vector<std::wstring>{L"held.txt", L"locked.txt", L"sub"}))
        << Describe(folder->Snapshot(L"victim"));
    EXPECT_EQ(folder->ReadFile(L"victim\\held.txt"), "held open");
    EXPECT_EQ(folder->ReadFile(L"victim\\locked.txt"), "read-only");
    EXPECT_EQ(folder->ReadFile(L"victim\\sub\\inner.txt"), "inner");
}

// The purge after the second stage, with a file of the working folder
// held open meanwhile: the run still ends normally and quietly, the held
// file and its folder stay, everything else goes.
TEST_F(MachineFault, PurgeAfterTheSecondStageLeavesAHeldFileAndTheRunEndsNormally) {
    WritePackage(*folder, L"src", SecondStagePackage("sleep=1500\n"));
    const FolderSnapshot package = PackageFilesOf(folder->Path(L"src"));
    const auto record = folder->Path(L"stage2.txt");
    ScopedEnvironmentVariable recordTo(L"VX_STAGE2_RECORD", record.wstring());

    ProcessRun run(SetupRun(L""));
    ASSERT_TRUE(WaitForFile(record, kRunTimeout)) << run.DescribeEvents();
    const auto made = WorkingFoldersIn(tempDir);
    ASSERT_EQ(made.size(), 1u);
    const OwnedHandle held(CreateFileW((made[0] / L"readme.txt").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);

    ExpectEndWithoutBox(run);
    EXPECT_EQ(NamesIn(made[0]), std::vector<std::wstring>{L"readme.txt"}) << Describe(SnapshotOf(made[0]));
    EXPECT_EQ(PackageFilesOf(folder->Path(L"src")), package);
}

// Two runs with the same temporary folder, the second started while the
// first's second stage runs. All but two working-folder names are taken,
// so the second run must test its drawn names and find the other one.
TEST_F(MachineFault, SecondRunAtTheSameTimeGetsItsOwnWorkingFolder) {
    const std::set<int> freeNumbers = {17, 640};
    for (int number = 0; number < 999; ++number) {
        if (!freeNumbers.count(number)) folder->MakeDirectory(L"tmp\\~vx" + std::to_wstring(number) + L".dir");
    }
    // The first run's second stage outlasts the second run's start and its
    // drawing of a name by several seconds.
    WritePackage(*folder, L"src", SecondStagePackage("sleep=6000\n"));
    const FolderSnapshot package = PackageFilesOf(folder->Path(L"src"));

    const auto firstRecord = folder->Path(L"first.txt");
    const auto secondRecord = folder->Path(L"second.txt");
    std::unique_ptr<ProcessRun> firstRun;
    {
        ScopedEnvironmentVariable recordTo(L"VX_STAGE2_RECORD", firstRecord.wstring());
        firstRun = std::make_unique<ProcessRun>(SetupRun(L""));
    }
    ASSERT_TRUE(WaitForFile(firstRecord, kRunTimeout)) << firstRun->DescribeEvents();
    std::unique_ptr<ProcessRun> secondRun;
    {
        ScopedEnvironmentVariable recordTo(L"VX_STAGE2_RECORD", secondRecord.wstring());
        secondRun = std::make_unique<ProcessRun>(SetupRun(L""));
    }
    const ExitResult firstEnd = firstRun->WaitForExit(kRunTimeout);
    ExpectEndWithoutBox(*secondRun);
    ASSERT_TRUE(firstEnd.Exited);
    EXPECT_EQ(firstEnd.Code, 0u);

    ASSERT_TRUE(folder->IsFile(L"first.txt") && folder->IsFile(L"second.txt"));
    const std::string firstDirectory = RecordValue(folder->ReadFile(L"first.txt"), "directory");
    const std::string secondDirectory = RecordValue(folder->ReadFile(L"second.txt"), "directory");
    EXPECT_NE(firstDirectory, secondDirectory);
    for (const std::string& directory : {firstDirectory, secondDirectory}) {
        const bool isAFreeName = directory.find("~vx17.dir") != std::string::npos ||
                                 directory.find("~vx640.dir") != std::string::npos;
        EXPECT_TRUE(isAFreeName) << directory;
    }
    EXPECT_EQ(WorkingFoldersIn(tempDir).size(), 997u) << "both working folders purged, the others left";
    EXPECT_FALSE(folder->Exists(L"tmp\\~vx17.dir"));
    EXPECT_FALSE(folder->Exists(L"tmp\\~vx640.dir"));
    EXPECT_EQ(PackageFilesOf(folder->Path(L"src")), package);
}

}  // namespace
}  // namespace vx::e2e
