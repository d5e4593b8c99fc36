// The extraction loop over real package files in a temporary directory,
// with a host that records what the gauge would have shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "file/os_error.hpp"
#include "package/extraction.hpp"
#include "package/package_error.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::Noise;
using testing::ReadBytes;
using testing::TempDir;
using testing::Text;
using testing::ZlibCompress;

// Stands in for the bootstrapper's window and records what it was told. DispatchMessages and
// BeforeRead count into the same Dispatches tally, which the round-trip test expects to reach at
// least one per recorded piece. AfterRead keeps each piece's size in order and adds it to
// Progress. SetProgressMaximum throws when RefuseMaximum is set, so a test can check that a gauge
// failure stops the stage before any file is written.
class RecordingHost final : public ExtractionHost {
public:
    void DispatchMessages() override { ++Dispatches; }
    void BeforeRead() override { ++Dispatches; }
    void SetProgressMaximum(std::int32_t total) override {
        if (RefuseMaximum) throw std::runtime_error("gauge refused");
        Maximum = total;
    }
    void AfterRead(std::int32_t n) override {
        Chunks.push_back(n);
        Progress += n;
    }
    int Dispatches = 0;
    // -1 means SetProgressMaximum was never reached; the huge-data-file test relies on it staying
    // so.
    std::int32_t Maximum = -1;
    // 64-bit so the sum of pieces compares directly with the 64-bit data size the tests add up.
    std::int64_t Progress = 0;
    std::vector<std::int32_t> Chunks;
    bool RefuseMaximum = false;
};

// A source directory holding a package and an empty working directory.
struct Scene {
    TempDir Source;
    TempDir Work;
    RecordingHost Host;
    // Names reach the file system as they are, read as a Chinese Windows
    // reads them.
    ExtractionJob Job() const {
        // Silent mode stays off here, so entries land in Work under their own names, as the
        // round-trip test reads them back.
        return ExtractionJob{Source.WithSeparator(), Work.Path().string(), false, kCodePage936};
    }
    // Exceptions from ExtractPackage reach the caller unchanged, which is what the EXPECT_THROW
    // and try/catch tests need.
    void Run(const FixturePackage& package) {
        testing::WritePackage(Source.Path(), package);
        ExtractPackage(Job(), Host);
    }
    // Sorted because directory_iterator yields entries in no fixed order, and the tests compare
    // against ordered vectors.
    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(Work.Path())) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each entry's stream is read in pieces of at most 16 KiB, then once more
// to find its end; the gauge takes every piece. Stored streams have known
// sizes: 11 bytes around the data, 5 more for every further 65535 bytes.
using Chunks = std::vector<std::int32_t>;

struct GaugeCase {
    std::vector<FixtureEntry> Entries;
    // When set, the exact sequence of sizes AfterRead must receive.
    std::optional<std::vector<std::int32_t>> Pieces;  // nothing: sizes zlib chooses
};

// Replaces each entry's stream with a stored one so that piece sizes follow from the contents
// alone.
std::vector<FixtureEntry> Stored(std::vector<FixtureEntry> entries) {
    for (FixtureEntry& entry : entries) entry.Stream = testing::StoredStream(entry.Contents);
    return entries;
}

// Worked through the stored rows: one.bin's 16384 bytes make a 16395-byte stream, read as 16384
// and 11, then an empty read. text.txt's 49153 bytes make 49164, read as three 16384-byte pieces
// and 12. setup.exe's 70000 bytes pass 65535 once, so the stream is 70000 + 11 + 5 = 70016: four
// pieces of 16384 and 4480. The name 95 5C is accepted because the job reads names as code page
// 936.
TEST(ExtractPackage, RoundTripsAndDrivesTheGauge) {
    const GaugeCase cases[] = {
        {{}, Chunks{}},
        {Stored({{"empty.txt", {}}}), Chunks{11, 0}},
        {Stored({{"one.bin", Noise(16384)}, {"three.bin", Noise(49152)}, {"text.txt", Text(49153)}}),
         Chunks{16384, 11, 0, 16384, 16384, 16384, 11, 0, 16384, 16384, 16384, 12, 0}},
        {Stored({{"\xD6\xD0\xCE\xC4.txt", Text(5000)}, {"\x95\x5C", Text(10)}, {"setup.exe", Noise(70000)}}),
         Chunks{5011, 0, 21, 0, 16384, 16384, 16384, 16384, 4480, 0}},
        // zlib's own streams, whatever their size.
        {{{"deflated.txt", Text(100000)}, {"noise.bin", Noise(20000)}}, std::nullopt},
    };
    for (const GaugeCase& c : cases) {
        Scene scene;
        scene.Run(FixturePackage{c.Entries});
        // Entries without an explicit stream are counted as ZlibCompress's output for their
        // contents.
        std::int64_t dataSize = 0;
        for (const FixtureEntry& entry : c.Entries) {
            dataSize += static_cast<std::int64_t>(entry.Stream ? entry.Stream->size() : ZlibCompress(entry.Contents).size());
            EXPECT_TRUE(ReadBytes(scene.Work.Path() / entry.Name) == entry.Contents) << entry.Name;
        }
        EXPECT_EQ(scene.WorkFiles().size(), c.Entries.size());
        // Maximum and Progress both equal the summed stream sizes: every stream byte is read once
        // and shown once.
        EXPECT_EQ(scene.Host.Maximum, dataSize);
        EXPECT_EQ(scene.Host.Progress, dataSize);  // the gauge ends at its maximum
        if (c.Pieces) {
            EXPECT_EQ(scene.Host.Chunks, *c.Pieces);
        }
        // Holds for zlib's own streams too, whose exact pieces the table leaves open.
        for (std::int32_t n : scene.Host.Chunks) EXPECT_LE(n, 16384);
        EXPECT_GE(scene.Host.Dispatches, static_cast<int>(scene.Host.Chunks.size()));
    }
}

// An entry with no stream bytes still takes one read, of zero bytes, and leaves an empty file
// behind. The checksum still decides: the same entry with checksum 2 fails with PackageError.
TEST(ExtractPackage, ZeroSizedEntryIsOneEmptyReadAndMustHaveChecksumOne) {
    Scene scene;
    scene.Run(FixturePackage{{FixtureEntry{"a", {}}.WithStream({}).WithCompressedSize(0).WithChecksum(1)}});
    EXPECT_EQ(scene.Host.Chunks, std::vector<std::int32_t>{0});
    EXPECT_TRUE(fs::exists(scene.Work.Path() / "a"));
    EXPECT_EQ(fs::file_size(scene.Work.Path() / "a"), 0u);

    Scene failing;
    EXPECT_THROW(failing.Run(FixturePackage{{FixtureEntry{"a", {}}.WithStream({}).WithCompressedSize(0).WithChecksum(2)}}), PackageError);
}

// The count, not the number of records, decides. Two of three records extracts a and b only. A
// count of four over three records extracts all three files and then fails.
TEST(ExtractPackage, CountDecidesHowManyEntriesAreRead) {
    const std::vector<FixtureEntry> three = {{"a", Text(100)}, {"b", Text(200)}, {"c", Text(300)}};
    Scene fewer;
    fewer.Run(FixturePackage{three, 2u});
    EXPECT_EQ(fewer.WorkFiles(), (std::vector<std::string>{"a", "b"}));

    Scene more;
    EXPECT_THROW(more.Run(FixturePackage{three, 4u}), PackageError);
    EXPECT_EQ(more.WorkFiles(), (std::vector<std::string>{"a", "b", "c"}));
}

// The 77 trailing bytes count toward the maximum but are never read, so the gauge stops exactly 77
// short of it.
TEST(ExtractPackage, BytesAfterTheLastStreamAreNeverRead) {
    Scene scene;
    scene.Run(FixturePackage{{{"a", Text(1000)}}, {}, Bytes(77, 0xFF)});
    EXPECT_EQ(scene.Host.Maximum - scene.Host.Progress, 77);
}

// Every damaged or hostile package fails the stage with the fixed text;
// files of the entries before the failing one stay complete, later ones
// are never created. The failure names the entry at fault and its fault.
struct DamageCase {
    const char* Name;
    FixturePackage Package;
    std::vector<std::string> FilesAfter;
    std::size_t Entry;
    FaultKind Kind;
    // Stays None for faults that are not about a name.
    NameFlaw Flaw = NameFlaw::None;
};

// Lets gtest name a failing row by its Name rather than dumping the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.Name; }

class ExtractDamaged : public ::testing::TestWithParam<DamageCase> {};

// FAIL() returns from the test body, so the file check below runs only after a PackageError. Any
// other exception type fails the test as uncaught.
TEST_P(ExtractDamaged, FailsWithThePackageError) {
    const DamageCase& c = GetParam();
    Scene scene;
    try {
        scene.Run(c.Package);
        FAIL() << "extraction succeeded";
    } catch (const PackageError& error) {
        EXPECT_EQ(error.EntryIndex(), c.Entry);
        EXPECT_EQ(error.Fault().Kind, c.Kind);
        EXPECT_EQ(error.Fault().Flaw, c.Flaw);
    }
    EXPECT_EQ(scene.WorkFiles(), c.FilesAfter);
}

// Three distinct 40000-byte contents, so a replaced or truncated file shows up when its bytes are
// compared.
const Bytes kA = Text(40000, 1);
const Bytes kB = Text(40000, 2);
const Bytes kC = Text(40000, 3);
// Compressed once up front so that rows can set sizes relative to b's real stream length.
const Bytes kStreamB = ZlibCompress(kB);

const FixtureEntry kEntryA{"a", kA};
const FixtureEntry kEntryB{"b", kB};
const FixtureEntry kEntryC{"c", kC};
const auto kStreamBSize = static_cast<std::int32_t>(kStreamB.size());

// In each row the file of the faulty entry exists only when the fault is found while its stream is
// inflated or checked: checksum, damaged stream, data file ending. Faults found in the record or
// the name stop it before the file is created.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExtractDamaged,
    ::testing::Values(
        DamageCase{"ChecksumMismatchOnTheSecond",
                   {{kEntryA, kEntryB.WithChecksum(12345), kEntryC}},
                   {"a", "b"},
                   1,
                   FaultKind::ChecksumMismatch},
        // Cut before its end, the stream expands to fewer bytes than were
        // packed: only the checksum can tell.
        DamageCase{"CompressedSizeShortOfTheStream",
                   {{kEntryA, kEntryB.WithCompressedSize(kStreamBSize - 9), kEntryC}},
                   {"a", "b"},
                   1,
                   FaultKind::ChecksumMismatch},
        DamageCase{"CompressedSizeBeyondTheStream",
                   {{kEntryA, kEntryB.WithCompressedSize(kStreamBSize + 1), kEntryC}},
                   {"a", "b"},
                   1,
                   FaultKind::DamagedStream},
        DamageCase{"DataFileShorterThanTheStreams",
                   {{kEntryA, kEntryB.WithCompressedSize(1 << 20)}},
                   {"a", "b"},
                   1,
                   FaultKind::DataFileEnds},
        DamageCase{"CorruptStream",
                   {{kEntryA, kEntryB.WithStream({0x78, 0x9c, 0x07, 0})}},
                   {"a", "b"},
                   1,
                   FaultKind::DamagedStream},
        DamageCase{"NameLengthAbove80",
                   {{kEntryA, FixtureEntry{std::string(80, 'n'), kB}.WithNameLength(81)}},
                   {"a"},
                   1,
                   FaultKind::NameTooLong},
        DamageCase{"NegativeCompressedSize",
                   {{kEntryA, kEntryB.WithCompressedSize(-5)}},
                   {"a"},
                   1,
                   FaultKind::NegativeSize},
        DamageCase{"EmptyName", {{kEntryA, FixtureEntry{"", kB}}}, {"a"}, 1, FaultKind::UnsafeName, NameFlaw::Empty},
        DamageCase{"ParentDirectory", {{FixtureEntry{"..", kA}}}, {}, 0, FaultKind::UnsafeName, NameFlaw::Directory},
        DamageCase{"PathSeparator",
                   {{kEntryA, FixtureEntry{"../escaped", kB}}},
                   {"a"},
                   1,
                   FaultKind::UnsafeName, NameFlaw::PathSeparator},
        DamageCase{"Backslash", {{FixtureEntry{"x\\y", kA}}}, {}, 0, FaultKind::UnsafeName, NameFlaw::PathSeparator},
        DamageCase{"DeviceName", {{FixtureEntry{"nul.txt", kA}}}, {}, 0, FaultKind::UnsafeName, NameFlaw::DeviceName},
        DamageCase{"CountBeyondTheList",
                   {{kEntryA}, 2u},
                   {"a"},
                   1,
                   FaultKind::ListEnds}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.Name); });

TEST(ExtractPackage, PartlyWrittenFileStaysAsFarAsWritten) {
    // The list claims fewer bytes than the stream has: what was inflated
    // from them is on disk, and the stage fails on the checksum.
    const Bytes contents = Noise(100000);
    const Bytes stream = ZlibCompress(contents);
    Scene scene;
    EXPECT_THROW(scene.Run(FixturePackage{{FixtureEntry{"big", contents}.WithCompressedSize(static_cast<std::int32_t>(stream.size() / 2))}}),
                 PackageError);
    // The file holds a strict, non-empty prefix of the contents, exactly as inflated before the
    // stream was cut off.
    const Bytes written = ReadBytes(scene.Work.Path() / "big");
    EXPECT_GT(written.size(), 0u);
    EXPECT_LT(written.size(), contents.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), contents.begin()));
}

// 81 5C is one character in code page 936 but a byte and a backslash in
// 1252: there the name would be written into a sub-folder, or beside.
TEST(ExtractPackage, NameUnsafeAsTheSystemReadsItIsRefused) {
    // Under 936 this name is one double-byte character followed by "x.txt", so it is extracted
    // unchanged.
    const std::string name = "\x81\x5C" "x.txt";
    Scene chinese;
    chinese.Run(FixturePackage{{{name, kA}}});
    EXPECT_EQ(chinese.WorkFiles(), std::vector<std::string>{name});

    // The same bytes read as 1252 contain a backslash. The job is edited by hand, so the package
    // is written and extracted without Run; only "a", the entry before the refused one, remains.
    Scene western;
    ExtractionJob job = western.Job();
    job.FileSystemCodePage = kCodePage1252;
    testing::WritePackage(western.Source.Path(), FixturePackage{{{"a", kA}, {name, kB}}});
    try {
        ExtractPackage(job, western.Host);
        ADD_FAILURE() << "the name was extracted";
    } catch (const PackageError& error) {
        EXPECT_EQ(error.EntryIndex(), 1u);
    }
    EXPECT_EQ(western.WorkFiles(), std::vector<std::string>{"a"});
}

TEST(ExtractPackage, NothingEscapesTheWorkingDirectory) {
    Scene scene;
    // Besides the PackageError, nothing named escaped may appear in Work's parent folder.
    EXPECT_THROW(scene.Run(FixturePackage{{FixtureEntry{"../escaped", kA}}}), PackageError);
    EXPECT_FALSE(fs::exists(scene.Work.Path().parent_path() / "escaped"));
}

// Only a name equal to setup.exe, ignoring ASCII case, gains the VX prefix, and its own case is
// kept. A leading space, an added suffix, a shortened extension or another name leaves it
// unchanged, as does turning silent mode off.
TEST(ExtractPackage, SilentModeNamesTheSecondStageVX) {
    const struct {
        std::string name;
        bool silent;
        std::string written;
    } cases[] = {
        {"Setup.exe", true, "VXSetup.exe"},  {"setup.exe", true, "VXsetup.exe"},
        {"SETUP.EXE", true, "VXSETUP.EXE"},  {"Setup.exe", false, "Setup.exe"},
        {" setup.exe", true, " setup.exe"},  {"setup.exe.bak", true, "setup.exe.bak"},
        {"setup.ex", true, "setup.ex"},      {"other.exe", true, "other.exe"},
    };
    for (const auto& c : cases) {
        Scene scene;
        ExtractionJob job = scene.Job();
        job.SilentMode = c.silent;
        job.WorkDir += '/';  // silent mode: the source directory, with its separator
        testing::WritePackage(scene.Source.Path(), FixturePackage{{{c.name, kA}}});
        ExtractPackage(job, scene.Host);
        EXPECT_EQ(scene.WorkFiles(), std::vector<std::string>{c.written}) << c.name;
    }
}

TEST(ExtractPackage, NeverReplacesThePackageItIsReading) {
    // Silent mode extracts beside the package: an entry named like one of
    // the package's own files must not cut it short while it is read.
    const struct {
        std::string name;
        std::string workDirSuffix;  // another spelling of the same folder
    } cases[] = {
        {"_SETUP.LST", "/"}, {"_SETUP.z", "/"}, {"_SETUP.LIB", "/"}, {"_SETUP.LIB", "/./"}, {"_SETUP.z", "/../" },
    };
    for (const auto& c : cases) {
        Scene scene;
        ExtractionJob job = scene.Job();
        job.SilentMode = true;
        job.WorkDir = scene.Source.Path().string() + c.workDirSuffix;
        // Goes up one level and back down by the folder's own name, so WorkDir still names the
        // source folder.
        if (c.workDirSuffix == "/../") job.WorkDir += scene.Source.Path().filename().string();
        testing::WritePackage(scene.Source.Path(), FixturePackage{{{"a", kA}, {c.name, kB}, {"c", kC}}});
        // The package's three files are read before extraction so that any change to them can be
        // detected afterwards.
        std::vector<Bytes> package;
        for (const char* own : {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"})
            package.push_back(ReadBytes(scene.Source.Path() / own));
        try {
            ExtractPackage(job, scene.Host);
            ADD_FAILURE() << c.name << " was extracted over the package";
        } catch (const PackageError& error) {
            // The refusal comes at the second entry, before its file is opened, so it reports no
            // file name to remove.
            EXPECT_EQ(error.EntryIndex(), 1u) << c.name;
            EXPECT_TRUE(error.EntryName().empty()) << "a refusal names no file to clean up";
        }
        EXPECT_TRUE(ReadBytes(scene.Source.Path() / "a") == kA) << c.name;
        EXPECT_FALSE(fs::exists(scene.Source.Path() / "c")) << c.name;
        std::size_t at = 0;
        for (const char* own : {"_SETUP.LST", "_SETUP.z", "_SETUP.LIB"})
            EXPECT_TRUE(ReadBytes(scene.Source.Path() / own) == package[at++]) << c.name << " changed " << own;
    }
}

// A repeated name is no fault: the later entry's bytes replace the earlier file.
TEST(ExtractPackage, LaterEntryOfTheSameNameReplacesTheEarlier) {
    Scene scene;
    scene.Run(FixturePackage{{{"a", kA}, {"a", kB}}});
    EXPECT_TRUE(ReadBytes(scene.Work.Path() / "a") == kB);
}

// Missing files or folders raise OsError, not PackageError: the package itself was never judged.
TEST(ExtractPackage, FileSystemFailuresPassThrough) {
    {
        Scene scene;  // no package at all
        EXPECT_THROW(ExtractPackage(scene.Job(), scene.Host), OsError);
    }
    {
        Scene scene;
        testing::WritePackage(scene.Source.Path(), FixturePackage{{{"a", kA}}});
        ExtractionJob job = scene.Job();
        // Points WorkDir at a folder that does not exist, so creating the first file fails.
        job.WorkDir += "/missing";
        EXPECT_THROW(ExtractPackage(job, scene.Host), OsError);
    }
}

TEST(ExtractPackage, GaugeRefusalAndHugeDataFileFailBeforeAnyEntry) {
    {
        Scene scene;
        scene.Host.RefuseMaximum = true;
        EXPECT_THROW(scene.Run(FixturePackage{{{"a", kA}}}), std::runtime_error);
        EXPECT_TRUE(scene.WorkFiles().empty());
    }
    {
        Scene scene;
        testing::WritePackage(scene.Source.Path(), FixturePackage{{{"a", kA}}});
        // 2^31 bytes is one more than the 2 GiB - 1 the gauge's signed 32-bit maximum can hold.
        // The stage is refused before SetProgressMaximum, which is why Maximum stays -1.
        fs::resize_file(scene.Source.Path() / "_SETUP.z", std::uint64_t{1} << 31);  // sparse
        EXPECT_THROW(ExtractPackage(scene.Job(), scene.Host), PackageError);
        EXPECT_EQ(scene.Host.Maximum, -1);
        EXPECT_TRUE(scene.WorkFiles().empty());
    }
}

}  // namespace
}  // namespace vx
