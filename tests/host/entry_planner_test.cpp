// The one walk over the list: each entry's verdict and stream offset, the
// rules a writer shares with it, and the faults of a stream as values.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "package/entry_planner.hpp"
#include "package/entry_stream.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vx {
namespace {

using testing::Bytes;
using testing::TempDir;
using testing::WriteBytes;

// One list record to encode; NameLength, when 0 or more, is written over the encoded length byte
// so the declared length can differ from the name's real one (81 or 200 to provoke NameTooLong).
struct Record {
    std::string Name;
    std::int32_t Size = 0;
    int NameLength = -1;  // the length byte when it is not the name's own
};

// The expected outcome for one planned entry; Flaw defaults to None so most cases give only a kind
// and an offset.
struct Verdict {
    FaultKind Kind;
    std::uint64_t Offset;
    NameFlaw Flaw = NameFlaw::None;
};

// The verdicts for a list of records that declares count entries, against
// a data file of dataSize bytes.
std::vector<PlannedEntry> Plan(const std::vector<Record>& records, std::uint32_t count, std::uint64_t dataSize,
                               const EntryRules& rules = {}) {
    // Records are encoded in order and the count field is appended after them, so a count above
    // the records present makes the list run short, and one below leaves later records unread.
    TempDir dir;
    Bytes list;
    for (const Record& record : records) {
        auto bytes = EncodeListEntry(ListEntry{record.Name, record.Size, 0});
        // Only the length byte changes; the name's bytes stay as encoded.
        if (record.NameLength >= 0) bytes[kNameLengthOffset] = static_cast<unsigned char>(record.NameLength);
        list.insert(list.end(), bytes.begin(), bytes.end());
    }
    const auto countField = EncodeListCount(count);
    list.insert(list.end(), countField.begin(), countField.end());
    const auto path = (dir.Path() / "list").string();
    WriteBytes(path, list);
    PackageList reader(path);
    EntryPlanner planner(reader, dataSize, rules);
    std::vector<PlannedEntry> verdicts;
    while (std::optional<PlannedEntry> next = planner.Next()) verdicts.push_back(std::move(*next));
    return verdicts;
}

// An entry's offset is the sum of the sizes before it: in "sound", 0, then 0+10=10, then 10+0=10.
// In the cut case, a (0..4) fits in 6 bytes, b at 4 would need 8 and c starts at 8, past the end,
// so both get DataFileEnds. After a negative size no later offset is known, so the offset stays at
// 3.
TEST(EntryPlanner, VerdictAndOffsetOfEachEntry) {
    const struct {
        const char* What;
        std::vector<Record> Records;
        std::uint32_t Count;
        std::uint64_t DataSize;
        std::vector<Verdict> Expected;
    } cases[] = {
        {"sound", {{"a", 10}, {"b", 0}, {"c", 5}}, 3, 15,
         {{FaultKind::None, 0}, {FaultKind::None, 10}, {FaultKind::None, 10}}},
        {"a name length above 80", {{"a", 10, 81}, {"b", 5}}, 2, 15,
         {{FaultKind::NameTooLong, 0}, {FaultKind::None, 10}}},
        {"an unsafe name keeps the streams after it in place", {{"../x", 4}, {"b", 5}}, 2, 9,
         {{FaultKind::UnsafeName, 0, NameFlaw::PathSeparator}, {FaultKind::None, 4}}},
        {"a negative size hides every later stream", {{"a", 3}, {"b", -1}, {"c", 1}, {"d", 1}}, 4, 100,
         {{FaultKind::None, 0}, {FaultKind::NegativeSize, 3}, {FaultKind::StreamPlaceUnknown, 3},
          {FaultKind::StreamPlaceUnknown, 3}}},
        {"the data file ends inside a stream and before the next", {{"a", 4}, {"b", 4}, {"c", 4}}, 3, 6,
         {{FaultKind::None, 0}, {FaultKind::DataFileEnds, 4}, {FaultKind::DataFileEnds, 8}}},
        {"a stream that ends exactly with the data file", {{"a", 6}}, 1, 6, {{FaultKind::None, 0}}},
        {"the list ends before its count", {{"a", 1}}, 3, 1, {{FaultKind::None, 0}, {FaultKind::ListEnds, 0}}},
        {"more records than the count: only the count is read", {{"a", 1}, {"b", 1}}, 1, 2, {{FaultKind::None, 0}}},
        {"a name fault comes before a size fault", {{"", -5}, {"b", 1}}, 2, 1,
         {{FaultKind::UnsafeName, 0, NameFlaw::Empty}, {FaultKind::StreamPlaceUnknown, 0}}},
    };
    // Each case checks that Index matches the verdict's position, then its kind, flaw and offset.
    for (const auto& c : cases) {
        const std::vector<PlannedEntry> verdicts = Plan(c.Records, c.Count, c.DataSize);
        ASSERT_EQ(verdicts.size(), c.Expected.size()) << c.What;
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            EXPECT_EQ(verdicts[i].Index, i) << c.What;
            EXPECT_EQ(verdicts[i].Fault.Kind, c.Expected[i].Kind) << c.What << ", entry " << i;
            EXPECT_EQ(verdicts[i].Fault.Flaw, c.Expected[i].Flaw) << c.What << ", entry " << i;
            // A ListEnds verdict is not held to an offset.
            if (c.Expected[i].Kind != FaultKind::ListEnds) {
                EXPECT_EQ(verdicts[i].Offset, c.Expected[i].Offset) << c.What << ", entry " << i;
            }
        }
    }
}

// Fault.Size holds a different datum per kind: -2 comes back as its 32-bit pattern 0xFFFFFFFE,
// then the length byte 200, the data file's 7 bytes, and the 4 entries declared by an empty list.
TEST(EntryPlanner, FaultsCarryTheirData) {
    const auto negative = Plan({{"a", -2}}, 1, 0);
    EXPECT_EQ(negative[0].Fault.Size, 0xFFFFFFFEu);  // as the list holds it
    const auto longName = Plan({{"a", 0, 200}}, 1, 0);
    EXPECT_EQ(longName[0].Fault.Size, 200u);
    const auto cut = Plan({{"a", 10}}, 1, 7);
    EXPECT_EQ(cut[0].Fault.Size, 7u);  // where the data file ends
    const auto ended = Plan({}, 4, 0);
    // An empty list declaring 4 entries yields one ListEnds verdict, not four.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].Fault.Size, 4u);  // the entries the list declares
}

// The names of the package's own files are refused only where the rules
// say so (a silent run and a package writer); the system's code page only
// where one is given.
TEST(FaultOfName, RulesOfTheCaller) {
    // The first field is the code page (nullptr for none), the second whether the package's own
    // file names are refused; "_setup.z" and "_Setup.Lib" show that comparison ignores case.
    const EntryRules plain{};
    const EntryRules beside{nullptr, true};
    const EntryRules western{&kCodePage1252, false};
    const struct {
        const char* Name;
        const EntryRules& Rules;
        FaultKind Kind;
    } cases[] = {
        {"_SETUP.LST", plain, FaultKind::None},
        {"_setup.z", beside, FaultKind::ReplacesPackageFile},
        {"_Setup.Lib", beside, FaultKind::ReplacesPackageFile},
        {"setup.exe", beside, FaultKind::None},
        {"\x81\x5C" "x.txt", plain, FaultKind::None},
        {"\x81\x5C" "x.txt", western, FaultKind::UnsafeName},  // a backslash in 1252
        {"CON", beside, FaultKind::UnsafeName},
    };
    for (const auto& c : cases) {
        const std::string name = c.Name;
        // The length is passed apart from the name, which lets the last check declare 81 for a
        // one-byte name.
        EXPECT_EQ(FaultOfName(name, name.size(), c.Rules).Kind, c.Kind) << c.Name;
    }
    EXPECT_EQ(FaultOfName("a", 81, plain).Kind, FaultKind::NameTooLong);
}

// ReadEntryStream reads Size bytes, inflates them into a sink that here discards the output, and
// compares the stream's Adler-32 with the listed value.
TEST(ReadEntryStream, FaultsOfAStreamAreValues) {
    TempDir dir;
    const auto path = (dir.Path() / "data").string();
    // "hello" deflated by zlib, Adler-32 0x062c0215.
    const Bytes stream = {0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x06, 0x2c, 0x02, 0x15};
    const struct {
        const char* What;
        Bytes Data;
        std::int32_t Size;
        std::uint32_t Listed;
        FaultKind Kind;
    } cases[] = {
        {"sound", stream, 13, 0x062c0215u, FaultKind::None},
        {"another checksum", stream, 13, 1, FaultKind::ChecksumMismatch},
        {"the data file ends inside it", Bytes(stream.begin(), stream.begin() + 8), 13, 0x062c0215u,
         FaultKind::DataFileEnds},
        {"not zlib", Bytes(13, 0xFF), 13, 0, FaultKind::DamagedStream},
    };
    for (const auto& c : cases) {
        // The same file is rewritten and reopened for each case, so every read starts at that
        // case's own data.
        WriteBytes(path, c.Data);
        File data = File::OpenForReading(path);
        EntryStreamHooks hooks;
        const EntryStreamResult result =
            ReadEntryStream(data, c.Size, c.Listed, [](const std::uint8_t*, std::int32_t) {}, hooks);
        EXPECT_EQ(result.Fault.Kind, c.Kind) << c.What;
        // The fault keeps both sums: Listed is the list's value 1, Found the stream's own.
        if (c.Kind == FaultKind::ChecksumMismatch) {  // listed against found
            EXPECT_EQ(result.Fault.Listed, 1u);
            EXPECT_EQ(result.Fault.Found, 0x062c0215u);
        }
        // Only 8 of the 13 bytes were written, and Size reports those 8.
        if (c.Kind == FaultKind::DataFileEnds) {
            EXPECT_EQ(result.Fault.Size, 8u);
        }
    }
}

}  // namespace
}  // namespace vx
