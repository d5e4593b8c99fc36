// A damaged package stops the run in the extraction: the box names the
// extraction while the progress window is still up, what was written
// stays in the working folder, and no second stage is started.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "install_run/install_run_fixture.hpp"

namespace vx::e2e {
namespace {

// One file the working folder must hold afterwards.
struct LeftFile {
    const char* name;
    enum class As { Complete, CutShort, Absent } as;
};

struct ExtractionFailureCase {
    const char* name;
    PackageSpec (*package)();
    std::vector<LeftFile> left;
};

void PrintTo(const ExtractionFailureCase& c, std::ostream* out) { *out << c.name; }

// The second stage comes last, so no failing case ever gets as far as
// having one on disk.
std::vector<PackageEntry> ThreeFilesThenSecondStage() {
    std::vector<PackageEntry> entries = {{"first.txt", std::string(5000, '1')},
                                         {"second.bin", Noise(30000, 2)},
                                         {"third.txt", "third"}};
    for (PackageEntry& entry : SecondStageEntries("exit=0\n")) entries.push_back(entry);
    return entries;
}

const ExtractionFailureCase kFailures[] = {
    {"ChecksumMismatchOnSecondOfThree",
     [] {
         PackageSpec spec;
         spec.title = "checksum";
         spec.entries = ThreeFilesThenSecondStage();
         spec.entries[1].checksumOverride = Adler32Of(spec.entries[1].content) ^ 0x10u;
         return spec;
     },
     // The whole stream is expanded before the checksum is compared.
     {{"first.txt", LeftFile::As::Complete},
      {"second.bin", LeftFile::As::Complete},
      {"third.txt", LeftFile::As::Absent},
      {"setup.exe", LeftFile::As::Absent}}},
    {"CountLargerThanTheEntries",
     [] {
         PackageSpec spec;
         spec.title = "count";
         spec.entries = ThreeFilesThenSecondStage();
         spec.countOverride = static_cast<std::uint32_t>(spec.entries.size() + 1);
         return spec;
     },
     {{"first.txt", LeftFile::As::Complete},
      {"second.bin", LeftFile::As::Complete},
      {"third.txt", LeftFile::As::Complete},
      {"setup.exe", LeftFile::As::Complete}}},
    {"DataFileCutInsideTheSecondStream",
     [] {
         PackageSpec spec;
         spec.title = "cut";
         spec.entries = ThreeFilesThenSecondStage();
         spec.dataLength = ZlibStream(spec.entries[0].content).size() + 20000;
         return spec;
     },
     {{"first.txt", LeftFile::As::Complete},
      {"second.bin", LeftFile::As::CutShort},
      {"third.txt", LeftFile::As::Absent},
      {"setup.exe", LeftFile::As::Absent}}},
    {"EmptyEntryWithAChecksumOtherThanOne",
     [] {
         PackageSpec spec;
         spec.title = "empty";
         spec.entries = ThreeFilesThenSecondStage();
         spec.entries[1].content.clear();
         spec.entries[1].compressedSizeOverride = 0;
         spec.entries[1].streamOmitted = true;
         spec.entries[1].checksumOverride = 0;
         return spec;
     },
     {{"first.txt", LeftFile::As::Complete},
      {"second.bin", LeftFile::As::Complete},
      {"third.txt", LeftFile::As::Absent},
      {"setup.exe", LeftFile::As::Absent}}},
};

class ExtractionFailure : public InstallRunCase, public testing::WithParamInterface<ExtractionFailureCase> {};

TEST_P(ExtractionFailure, ShowsTheExtractionBoxAndLeavesWhatWasWritten) {
    const PackageSpec spec = GetParam().package();
    WritePackage(*folder, L"src", spec);
    const FolderSnapshot source = folder->Snapshot(L"src");
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    const auto box = run.WaitForMessageBox(kRunTimeout);
    ASSERT_TRUE(box.has_value()) << run.DescribeEvents();
    EXPECT_TRUE(ProgressWindow(run).has_value()) << "the progress window stays up behind the box\n"
                                                 << run.DescribeEvents();
    ExpectErrorBoxThenExit(run, kExtractionFailedBox);

    const auto workFolders = WorkingFoldersAdded(temp);
    ASSERT_EQ(workFolders.size(), 1u);
    const std::wstring work = L"tmp\\" + workFolders[0] + L"\\";
    for (const LeftFile& file : GetParam().left) {
        const PackageEntry& entry = *std::find_if(spec.entries.begin(), spec.entries.end(),
                                                  [&](const PackageEntry& e) { return e.name == file.name; });
        const std::wstring path = work + FromAscii(file.name);
        switch (file.as) {
        case LeftFile::As::Complete:
            EXPECT_EQ(folder->ReadFile(path), entry.content) << file.name << " stays complete";
            break;
        case LeftFile::As::CutShort: {
            const std::string written = folder->ReadFile(path);
            EXPECT_LT(written.size(), entry.content.size()) << file.name;
            EXPECT_EQ(written, entry.content.substr(0, written.size())) << file.name << " holds a prefix of its content";
            break;
        }
        case LeftFile::As::Absent: EXPECT_FALSE(folder->Exists(path)) << file.name << " is never created"; break;
        }
    }
    EXPECT_TRUE(SecondStageStarts().empty());
    EXPECT_EQ(folder->Snapshot(L"src"), source);
}

INSTANTIATE_TEST_SUITE_P(Package, ExtractionFailure, testing::ValuesIn(kFailures),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vx::e2e
