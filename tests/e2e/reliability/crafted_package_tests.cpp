// Damaged and hostile packages, run through Setup.exe: each ends in the
// extraction box (or passes), leaves in the working folder exactly the
// files it should, and writes nothing anywhere else.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "crafted_streams.hpp"
#include "reliability_case.hpp"

namespace vx::e2e {
namespace {

// A file the run must leave in the working folder.
struct ExpectedFile {
    std::string Name;     // code-page-936 bytes
    std::string Content;  // the entry's whole content
    // False for the entry that failed: it stays as far as it was written,
    // a prefix of content at least atLeast bytes long.
    bool Whole = true;
    std::size_t AtLeast = 0;
};

struct CraftedCase {
    std::string Name;
    bool Silent = false;  // /S: the working folder is the source folder
    PackageSpec Spec;
    bool EndsInBox = true;
    std::vector<ExpectedFile> Leftovers;
    // Made in the working folder (silent mode only) before the run, with
    // a file inside; it must come through unchanged.
    std::wstring ExistingDirectory;
};

void PrintTo(const CraftedCase& c, std::ostream* out) { *out << c.Name; }

const std::string kFirstContent = TextBytes(3000);

PackageEntry First() { return {"first.txt", kFirstContent}; }
// Never reached when the entry before it fails.
PackageEntry Third() { return {"third.txt", "after the crafted entry"}; }

PackageSpec Around(PackageEntry crafted) {
    PackageSpec spec;
    spec.Title = "可靠性检查";
    spec.Entries = {First(), std::move(crafted), Third()};
    return spec;
}

PackageEntry WithStream(std::string name, std::string content, std::string stream) {
    PackageEntry entry(std::move(name), std::move(content));
    entry.StreamOverride = std::move(stream);
    return entry;
}

ExpectedFile Whole(const PackageEntry& entry) { return {entry.Name, entry.Content}; }
ExpectedFile CutShort(const PackageEntry& entry, std::size_t atLeast = 0) {
    return {entry.Name, entry.Content, false, atLeast};
}

// The crafted entry fails: the first file is complete, the crafted one
// stays as far as it got (when it was created at all), the third never
// comes.
CraftedCase Failing(std::string name, PackageEntry crafted, bool createdBeforeTheFault, std::size_t atLeast = 0) {
    CraftedCase c;
    c.Name = std::move(name);
    c.Leftovers = {Whole(First())};
    if (createdBeforeTheFault) c.Leftovers.push_back(CutShort(crafted, atLeast));
    c.Spec = Around(std::move(crafted));
    return c;
}

// Passes in silent mode: every file lands complete beside Setup.exe.
CraftedCase Passing(std::string name, PackageEntry entry) {
    CraftedCase c;
    c.Name = std::move(name);
    c.Silent = true;
    c.EndsInBox = false;
    c.Leftovers = {Whole(First()), Whole(entry), Whole(Third())};
    c.Spec = Around(std::move(entry));
    return c;
}

std::vector<CraftedCase> CraftedCases() {
    std::vector<CraftedCase> cases;
    const std::string name80 = std::string(76, 'n') + ".txt";

    // Names: the length byte and what it may say.
    cases.push_back(Failing("NameOfLength0", PackageEntry("", "no name"), false));
    for (std::uint8_t length : {std::uint8_t{81}, std::uint8_t{255}}) {
        PackageEntry entry(name80, "too long a name");
        entry.NameLengthOverride = length;
        cases.push_back(Failing("NameLength" + std::to_string(length), entry, false));
    }
    cases.push_back(Passing("NameOf80Bytes", PackageEntry(name80, "the longest name")));

    // Sizes and counts beyond what the files hold.
    {
        PackageEntry entry("negative.bin", TextBytes(5000));
        entry.CompressedSizeOverride = -1;
        CraftedCase c = Failing("CompressedSizeMinus1", entry, false);
        c.Spec.DataLength = ZlibStream(kFirstContent).size() + 10;
        cases.push_back(c);
    }
    {
        PackageEntry entry("huge.bin", TextBytes(5000));
        entry.CompressedSizeOverride = std::numeric_limits<std::int32_t>::max();
        cases.push_back(Failing("CompressedSize2GiBMinus1WithShortDataFile", entry, true));
    }
    {
        CraftedCase c;
        c.Name = "CountOf2To32Minus1";
        c.Spec.Title = "可靠性检查";
        c.Spec.Entries = {First()};
        c.Spec.CountOverride = std::numeric_limits<std::uint32_t>::max();
        c.Leftovers = {Whole(First())};
        cases.push_back(c);
    }

    // Streams that break the zlib format.
    const std::string small = TextBytes(4000);
    cases.push_back(Failing("PresetDictionary",
                            WithStream("dict.bin", small, PresetDictionaryStream(small, "dictionary words")), true));
    cases.push_back(Failing("MethodOtherThanDeflate", WithStream("method.bin", small, WithHeaderByte(ZlibStream(small), 0x77)),
                            true));
    cases.push_back(Failing("WindowOf64KiB", WithStream("window.bin", small, WithHeaderByte(ZlibStream(small), 0x88)), true));
    cases.push_back(Failing("HeaderCheckFails", WithStream("check.bin", small, WithBadHeaderCheck(ZlibStream(small))), true));
    {
        // What the first 16384-byte read holds of the block (all but the
        // 2-byte stream header and the 5-byte block header) is handed out
        // before the reserved block is met.
        const std::string content = IncompressibleBytes(20000, 1);
        cases.push_back(Failing("CorruptDeflateData", WithStream("corrupt.bin", content, StoredThenReservedBlock(content)),
                                true, 16384 - 7));
    }
    cases.push_back(Failing("WrongTrailer", WithStream("trailer.bin", small, WithWrongTrailer(ZlibStream(small))), true));

    // Input left after the stream's end, within CompressedSize: first in the
    // same read as the stream's end, then alone in the read after it (the
    // stream fills the first 16384 bytes exactly).
    {
        const std::string stream = ZlibStream(small) + "trailing bytes";
        cases.push_back(Failing("BytesAfterTheStreamInItsLastRead", WithStream("after.bin", small, stream), true));
    }
    {
        const std::string content = IncompressibleBytes(16384 - 11, 2);
        const std::string stream = StoredStream(content) + std::string(100, 'x');
        cases.push_back(Failing("BytesAfterTheStreamInTheNextRead", WithStream("after.bin", content, stream), true));
    }

    // Output on the inflater's buffer boundaries.
    cases.push_back(Passing("ExpandedSizeOf3Times16384", PackageEntry("blocks.bin", IncompressibleBytes(3 * 16384, 3))));
    cases.push_back(Passing("ExpandedSizeOf16384Stored",
                            WithStream("stored.bin", IncompressibleBytes(16384, 4), StoredStream(IncompressibleBytes(16384, 4)))));

    // A name whose double-byte character ends in 0x5C, the byte of a
    // backslash: one character, not a separator. Alone, and at the end.
    cases.push_back(Passing("Cp936TrailByte5C", PackageEntry("\x95\x5C.txt", "trail byte")));
    cases.push_back(Passing("Cp936TrailByte5CAtTheEnd", PackageEntry("readme\x95\x5C", "trail byte last")));

    // A directory of the entry's name already in the working folder: the
    // file cannot be made there, and the directory keeps its content.
    {
        CraftedCase c = Failing("NamedLikeAnExistingDirectory", PackageEntry("Docs", "a file in place of a folder"), false);
        c.Silent = true;
        c.ExistingDirectory = L"docs";
        cases.push_back(c);
    }
    return cases;
}

// Entries of after that are new or changed against before.
std::vector<std::wstring> ChangedEntries(const FolderSnapshot& before, const FolderSnapshot& after) {
    std::vector<std::wstring> changed;
    for (const auto& [name, print] : after) {
        const auto was = before.find(name);
        if (was == before.end() || !(was->second == print)) changed.push_back(name);
    }
    return changed;
}

std::string Lines(const std::vector<std::wstring>& names) {
    std::string text;
    for (const auto& name : names) text += "  " + ToUtf8(name) + "\n";
    return text.empty() ? "  (none)\n" : text;
}

bool IsUnder(const std::wstring& entry, const std::wstring& folder) {
    return entry == folder || entry.rfind(folder + L"\\", 0) == 0;
}

class CraftedPackage : public ReliabilityCase {
protected:
    // Runs Setup.exe on the package and checks the box, the working
    // folder's content, and that nothing outside it changed.
    void RunAndCheck(const CraftedCase& c) {
        WritePackage(*folder, L"src", c.Spec);
        if (!c.ExistingDirectory.empty()) {
            folder->MakeDirectory(L"src\\" + c.ExistingDirectory);
            folder->WriteFile(L"src\\" + c.ExistingDirectory + L"\\keep.txt", "kept");
        }
        const FolderSnapshot before = folder->Snapshot();
        const std::vector<std::wstring> driveRootBefore = NamesIn(L"C:\\");

        ProcessRun run(SetupRun(c.Silent ? L"/S" : L""));
        if (c.EndsInBox) {
            ExpectErrorBoxThenExit(run, kExtractionFailedBox);
        } else {
            ExpectEndWithoutBox(run);
        }

        // Without a working folder left (a run that went on to its end
        // and purged it), every change counts as one outside it.
        std::wstring workDir = L"src";
        if (!c.Silent) {
            const auto made = WorkingFoldersIn(tempDir);
            EXPECT_EQ(made.size(), 1u) << "one working folder, kept after the failure:\n"
                                       << Describe(folder->Snapshot(L"tmp"));
            workDir = made.size() == 1 ? L"tmp\\" + made[0].filename().wstring() : L"tmp\\(no working folder)";
        }

        const FolderSnapshot after = folder->Snapshot();
        for (const auto& [name, print] : before) {
            const auto now = after.find(name);
            EXPECT_TRUE(now != after.end() && now->second == print)
                << ToUtf8(name) << " was changed or removed by the run";
        }
        std::vector<std::wstring> outside, written;
        for (const std::wstring& name : ChangedEntries(before, after)) {
            if (!IsUnder(name, workDir)) outside.push_back(name);
            else if (name != workDir) written.push_back(name.substr(workDir.size() + 1));
        }
        EXPECT_TRUE(outside.empty()) << "written outside the working folder:\n" << Lines(outside);
        EXPECT_EQ(NamesIn(L"C:\\"), driveRootBefore) << "the drive's root changed";

        std::vector<std::wstring> expectedNames;
        for (const ExpectedFile& file : c.Leftovers) expectedNames.push_back(FromCp936(file.Name));
        std::sort(expectedNames.begin(), expectedNames.end());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expectedNames) << "written:\n" << Lines(written) << "expected:\n" << Lines(expectedNames);

        for (const ExpectedFile& file : c.Leftovers) {
            const std::wstring path = workDir + L"\\" + FromCp936(file.Name);
            if (!folder->IsFile(path)) continue;  // reported above
            const std::string got = folder->ReadFile(path);
            if (file.Whole) {
                EXPECT_TRUE(got == file.Content) << ToUtf8(path) << ": " << got.size() << " bytes, expected "
                                                 << file.Content.size();
            } else {
                EXPECT_GE(got.size(), file.AtLeast) << ToUtf8(path);
                EXPECT_LE(got.size(), file.Content.size()) << ToUtf8(path);
                EXPECT_TRUE(file.Content.compare(0, got.size(), got) == 0)
                    << ToUtf8(path) << " holds bytes the entry does not";
            }
        }
    }
};

class CraftedPackageRow : public CraftedPackage, public testing::WithParamInterface<CraftedCase> {};

TEST_P(CraftedPackageRow, EndsAsExpectedAndWritesOnlyInTheWorkingFolder) { RunAndCheck(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Packages, CraftedPackageRow, testing::ValuesIn(CraftedCases()),
                         [](const auto& param) { return param.param.Name; });

struct HostileName {
    const char* Label;
    const char* Name;
};

void PrintTo(const HostileName& c, std::ostream* out) { *out << c.Label; }

// Names that would leave the working folder, and names Windows would not
// keep as written: trailing dots and blanks are dropped (".. " is the
// parent), device names open the device in every folder. All are refused
// before a file is made for them.
const HostileName kHostileNames[] = {
    {"DotDotBackslash", "..\\x"},
    {"DotDot", ".."},
    {"Dot", "."},
    {"DotDotAfterAFolder", "a\\..\\..\\x"},
    {"DriveRelative", "C:x"},
    {"DriveAbsolute", "C:\\x"},
    {"RootOfTheDrive", "\\x"},
    {"UncPath", "\\\\server\\share\\x"},
    {"ForwardSlash", "x/y"},
    {"ForwardSlashUp", "../x"},
    {"TrailingDot", "x."},
    {"TrailingBlank", "x "},
    {"DotDotBlank", ".. "},
    {"DeviceCon", "CON"},
    {"DeviceNulWithExtension", "nul.txt"},
    {"DeviceCom1", "COM1"},
    {"DeviceLpt9WithExtension", "lpt9.log"},
    {"DeviceAuxBlankBeforeExtension", "aux .txt"},
};

class HostileNameRow : public CraftedPackage, public testing::WithParamInterface<HostileName> {};

TEST_P(HostileNameRow, IsRefusedBeforeAnyFileIsMadeForIt) {
    RunAndCheck(Failing(GetParam().Label, PackageEntry(GetParam().Name, "hostile"), false));
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameRow, testing::ValuesIn(kHostileNames),
                         [](const auto& param) { return std::string(param.param.Label); });

}  // namespace
}  // namespace vx::e2e
