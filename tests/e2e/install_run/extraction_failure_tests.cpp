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
    // Matched against PackageEntry::Name to find the content the file is checked against.
    const char* Name;
    // Complete means equal to the entry's content, CutShort a strictly shorter prefix of it, and
    // Absent that the path does not exist.
    enum class As { Complete, CutShort, Absent } How;
};

struct ExtractionFailureCase {
    const char* Name;
    // Builds a fresh spec each time the case runs.
    PackageSpec (*Package)();
    std::vector<LeftFile> Left;
};

// googletest uses this to print a parameter, so failure output shows the case name instead of raw
// bytes.
void PrintTo(const ExtractionFailureCase& c, std::ostream* out) { *out << c.Name; }

// The second stage comes last, so no failing case ever gets as far as
// having one on disk.
std::vector<PackageEntry> ThreeFilesThenSecondStage() {
    std::vector<PackageEntry> entries = {{"first.txt", std::string(5000, '1')},
                                         {"second.bin", Noise(30000, 2)},
                                         {"third.txt", "third"}};
    // The second stage's entries are appended after the three files, so they come last in the
    // list.
    for (PackageEntry& entry : SecondStageEntries("exit=0\n")) entries.push_back(entry);
    return entries;
}

const ExtractionFailureCase kFailures[] = {
    {"ChecksumMismatchOnSecondOfThree",
     [] {
         PackageSpec spec;
         spec.Title = "checksum";
         spec.Entries = ThreeFilesThenSecondStage();
         // XOR with 0x10 flips one bit, so the listed checksum always differs from the true one.
         spec.Entries[1].ChecksumOverride = Adler32Of(spec.Entries[1].Content) ^ 0x10u;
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
         spec.Title = "count";
         spec.Entries = ThreeFilesThenSecondStage();
         // The count claims one entry more than the list holds. Every real entry, the second stage
         // included, is still expected to be written completely.
         spec.CountOverride = static_cast<std::uint32_t>(spec.Entries.size() + 1);
         return spec;
     },
     {{"first.txt", LeftFile::As::Complete},
      {"second.bin", LeftFile::As::Complete},
      {"third.txt", LeftFile::As::Complete},
      {"setup.exe", LeftFile::As::Complete}}},
    {"DataFileCutInsideTheSecondStream",
     [] {
         PackageSpec spec;
         spec.Title = "cut";
         spec.Entries = ThreeFilesThenSecondStage();
         // The data file keeps the whole first stream and the 20000 bytes after it. The case
         // expects this cut to leave second.bin short.
         spec.DataLength = ZlibStream(spec.Entries[0].Content).size() + 20000;
         return spec;
     },
     {{"first.txt", LeftFile::As::Complete},
      {"second.bin", LeftFile::As::CutShort},
      {"third.txt", LeftFile::As::Absent},
      {"setup.exe", LeftFile::As::Absent}}},
    {"EmptyEntryWithAChecksumOtherThanOne",
     [] {
         PackageSpec spec;
         spec.Title = "empty";
         spec.Entries = ThreeFilesThenSecondStage();
         spec.Entries[1].Content.clear();
         spec.Entries[1].CompressedSizeOverride = 0;
         spec.Entries[1].StreamOmitted = true;
         // The Adler-32 of empty data is 1, so a checksum of 0 never matches. The expectation
         // below shows an empty second.bin is still created before the failure.
         spec.Entries[1].ChecksumOverride = 0;
         return spec;
     },
     {{"first.txt", LeftFile::As::Complete},
      {"second.bin", LeftFile::As::Complete},
      {"third.txt", LeftFile::As::Absent},
      {"setup.exe", LeftFile::As::Absent}}},
};

class ExtractionFailure : public InstallRunCase, public testing::WithParamInterface<ExtractionFailureCase> {};

TEST_P(ExtractionFailure, ShowsTheExtractionBoxAndLeavesWhatWasWritten) {
    const PackageSpec spec = GetParam().Package();
    WritePackage(*folder, L"src", spec);
    const FolderSnapshot source = folder->Snapshot(L"src");
    FolderWatch temp(tempDir);

    ProcessRun run(InstallRun(L""));
    const auto box = run.WaitForMessageBox(kRunTimeout);
    ASSERT_TRUE(box.has_value()) << run.DescribeEvents();
    // This is checked while the box is still unanswered.
    EXPECT_TRUE(ProgressWindow(run).has_value()) << "the progress window stays up behind the box\n"
                                                 << run.DescribeEvents();
    ExpectErrorBoxThenExit(run, kExtractionFailedBox);

    const auto workFolders = WorkingFoldersAdded(temp);
    ASSERT_EQ(workFolders.size(), 1u);
    // Exactly one working folder must appear in tmp, and the expected files are looked up inside
    // it.
    const std::wstring work = L"tmp\\" + workFolders[0] + L"\\";
    for (const LeftFile& file : GetParam().Left) {
        // The result is dereferenced unchecked, so every name in Left must be the name of an entry
        // in the spec.
        const PackageEntry& entry = *std::find_if(spec.Entries.begin(), spec.Entries.end(),
                                                  [&](const PackageEntry& e) { return e.Name == file.Name; });
        const std::wstring path = work + FromAscii(file.Name);
        switch (file.How) {
        case LeftFile::As::Complete:
            EXPECT_EQ(folder->ReadFile(path), entry.Content) << file.Name << " stays complete";
            break;
        case LeftFile::As::CutShort: {
            const std::string written = folder->ReadFile(path);
            EXPECT_LT(written.size(), entry.Content.size()) << file.Name;
            // The written bytes must equal the first written.size() bytes of the content.
            EXPECT_EQ(written, entry.Content.substr(0, written.size())) << file.Name << " holds a prefix of its content";
            break;
        }
        case LeftFile::As::Absent: EXPECT_FALSE(folder->Exists(path)) << file.Name << " is never created"; break;
        }
    }
    EXPECT_TRUE(SecondStageStarts().empty());
    // The source folder must match the snapshot taken before the run.
    EXPECT_EQ(folder->Snapshot(L"src"), source);
}

// Naming each instance after its case gives test names such as
// Package/ExtractionFailure.ShowsTheExtractionBoxAndLeavesWhatWasWritten/CountLargerThanTheEntries.
INSTANTIATE_TEST_SUITE_P(Package, ExtractionFailure, testing::ValuesIn(kFailures),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace vx::e2e
