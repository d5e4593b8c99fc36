// Reading the package files: the title field, the list's count and
// records, the case-blind lookup; and the names a package may use.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file/os_error.hpp"
#include "package/ascii.hpp"
#include "package/facts.hpp"
#include "package/package_error.hpp"
#include "package/package_files.hpp"
#include "package/safe_name.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/title_fields.hpp"

namespace vx {
namespace {

using testing::Bytes;
using testing::TempDir;
using testing::WriteBytes;

Bytes LibraryWithField(const std::string& field, std::size_t fileSize = kLibraryFileSize) {
    Bytes bytes(fileSize, 'x');  // bytes outside the field are never read
    for (std::size_t i = 0; i < kTitleFieldSize && kTitleOffset + i < fileSize; ++i)
        bytes[kTitleOffset + i] = i < field.size() ? static_cast<std::uint8_t>(field[i]) : 'y';
    return bytes;
}

class ReadTitleField : public ::testing::TestWithParam<testing::TitleFieldCase> {};

// The 'y' filler after the field's own bytes stays outside the title.
TEST_P(ReadTitleField, FieldUpToTheFirstNul) {
    TempDir dir;
    WriteBytes(dir.Path() / "lib", LibraryWithField(GetParam().Field));
    EXPECT_EQ(ReadTitle((dir.Path() / "lib").string()), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Forms, ReadTitleField, ::testing::ValuesIn(testing::kTitleFieldCases),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(ReadTitle, FileShorterThan556BytesFails) {
    TempDir dir;
    WriteBytes(dir.Path() / "lib", LibraryWithField("Title", kLibraryFileSize - 1));
    EXPECT_THROW(ReadTitle((dir.Path() / "lib").string()), ShortTransferError);
    WriteBytes(dir.Path() / "lib", Bytes(100, 0));  // shorter than the offset itself
    EXPECT_THROW(ReadTitle((dir.Path() / "lib").string()), ShortTransferError);
    EXPECT_THROW(ReadTitle((dir.Path() / "missing").string()), OsError);
}

TEST(ListEntry, EncodedRecordDecodesLittleEndian) {
    ListEntry entry{"a.txt", 0x01020304, 0xA1B2C3D4};
    const auto bytes = EncodeListEntry(entry);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[81], 0x04);
    EXPECT_EQ(bytes[84], 0x01);
    EXPECT_EQ(bytes[85], 0xD4);
    EXPECT_EQ(bytes[88], 0xA1);
    std::array<unsigned char, kListEntrySize> record{};
    std::copy_n(bytes.begin(), kListEntrySize, record.begin());
    record[40] = 'z';  // name bytes beyond the length have no effect
    const ListRecord fields = ReadListRecord(record.data());
    EXPECT_EQ(fields.NameLength, 5u);
    const ListEntry& decoded = fields.Entry;
    EXPECT_EQ(decoded.Name, "a.txt");
    EXPECT_EQ(decoded.CompressedSize, 0x01020304);
    EXPECT_EQ(decoded.Checksum, 0xA1B2C3D4u);
}

// The bootstrapper's gauge takes the data size as a signed 32-bit maximum:
// the last size that fits is 2 GiB - 1, for every reader and the writer.
TEST(DataSizeFits, UpTo2GiBMinusOne) {
    EXPECT_TRUE(DataSizeFits(0));
    EXPECT_TRUE(DataSizeFits(0x7FFFFFFFu));
    EXPECT_FALSE(DataSizeFits(0x80000000u));
    EXPECT_FALSE(DataSizeFits(0xFFFFFFFFu));  // would read as -1
    EXPECT_FALSE(DataSizeFits(std::uint64_t{1} << 32));  // would read as 0
}

TEST(PackageList, CountFromTheLastFourBytesAndRecordsAtStride93) {
    TempDir dir;
    Bytes list;
    for (const char* name : {"one", "two"}) {
        auto record = EncodeListEntry(ListEntry{name, 10, 20});
        record[90] = 0xEE;  // the 4 unused bytes hold anything
        list.insert(list.end(), record.begin(), record.end());
    }
    list.insert(list.end(), {0xAB, 0xCD});  // stray bytes before the count
    list.insert(list.end(), {2, 0, 0, 0});
    WriteBytes(dir.Path() / "list", list);
    PackageList reader((dir.Path() / "list").string());
    EXPECT_EQ(reader.Count(), 2u);
    EXPECT_EQ(ReadListRecord(reader.NextRecord()).Entry.Name, "one");
    EXPECT_EQ(reader.NextIndex(), 1u);
    EXPECT_EQ(ReadListRecord(reader.NextRecord()).Entry.Name, "two");
    EXPECT_EQ(reader.NextRecord(), nullptr);
}

TEST(PackageList, ShortListsFail) {
    TempDir dir;
    const auto path = (dir.Path() / "list").string();
    for (std::size_t size : {0, 1, 3}) {
        WriteBytes(path, Bytes(size, 0));
        try {
            PackageList{path};
            ADD_FAILURE() << "a list of " << size << " bytes was read";
        } catch (const PackageError& error) {
            EXPECT_EQ(error.Fault().Kind, FaultKind::ListTooShort) << size;
            EXPECT_EQ(error.Fault().Size, size);
        }
    }
    WriteBytes(path, Bytes{0, 0, 0, 0});
    EXPECT_EQ(PackageList(path).Count(), 0u);
    // A count of one with no record: no record to hand out.
    WriteBytes(path, Bytes{1, 0, 0, 0});
    PackageList reader(path);
    EXPECT_EQ(reader.RecordsPresent(), 0u);
    EXPECT_EQ(reader.NextRecord(), nullptr);
    EXPECT_THROW(PackageList((dir.Path() / "missing").string()), OsError);
}

TEST(LocatePackage, FindsTheFilesWhateverTheirCase) {
    TempDir dir;
    WriteBytes(dir.Path() / "_setup.LST", {1});
    WriteBytes(dir.Path() / "_SETUP.Z", {2});
    WriteBytes(dir.Path() / "_Setup.LIB", {3});
    WriteBytes(dir.Path() / "_SETUP.LST.bak", {4});
    const PackagePaths paths = LocatePackage(dir.WithSeparator());
    EXPECT_EQ(paths.List, (dir.Path() / "_setup.LST").string());
    EXPECT_EQ(paths.Data, (dir.Path() / "_SETUP.Z").string());
    EXPECT_EQ(paths.Library, (dir.Path() / "_Setup.LIB").string());
    // Missing files keep the spelling that is opened.
    EXPECT_EQ(LocatePackage(dir.WithSeparator() + "none/").List, dir.WithSeparator() + "none/_Setup.Lst");
}

TEST(AsciiUpper, OnlyAsciiLettersChange) {
    EXPECT_EQ(AsciiUpper("setup.exe"), "SETUP.EXE");
    EXPECT_EQ(AsciiUpper("a\xE1z\xFA{"), "A\xE1Z\xFA{");
    EXPECT_EQ(AsciiUpper("\xB0\x61"), "\xB0\x41");  // a trail byte that is a letter changes too
}

TEST(SafeName, Table) {
    const struct {
        std::string name;
        bool safe;
    } cases[] = {
        {"setup.exe", true},
        {"\xD6\xD0\xCE\xC4.txt", true},  // two double-byte characters
        {"\x95\x5C", true},              // trail byte 0x5C is no backslash
        {"a\x95\x5C" "b.dat", true},
        {"..a", true},
        {".hidden", true},
        {"COM10", true},
        {"console.txt", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a\\b", false},
        {"..\\x", false},
        {"a\\..\\..\\x", false},
        {"C:\\x", false},
        {"\\x", false},
        {"\\\\server\\share\\x", false},
        {"x/y", false},
        {"\\", false},
        {"a/b", false},
        {"../x", false},
        {"C:x", false},
        {"a:stream", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"\x95", false},        // ends inside a character
        {"\x95/x", false},      // '/' is no trail byte
        {"\x81\x7F", false},    // nor is 0x7F
        {"name.", false},
        {"name ", false},
        {".. ", false},
        {"...", false},
        {"CON", false},
        {"con.txt", false},
        {"Nul", false},
        {"aux .log", false},
        {"COM1", false},
        {"lpt9.x", false},
        {"CONOUT$", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FlawOfName(c.name) == NameFlaw::None, c.safe) << '"' << c.name << '"';
}

// Safe by the rules of code page 936, and also as the system's code page
// reads the bytes: in 932 the bytes A0 to DF are characters of their own.
TEST(FlawOfName, NamesAreReadAsTheSystemReadsThemToo) {
    const struct {
        std::string name;
        bool safeIn936, safeIn950, safeIn932, safeIn1252;
    } cases[] = {
        {"setup.exe", true, true, true, true},
        {"\xD6\xD0\xCE\xC4.txt", true, true, true, true},
        {"\x81\x5C" "x.txt", true, true, true, false},    // a backslash in 1252
        {"\xA5\x5C" "x", true, true, false, false},       // and in 932, where A5 is one character
        {"a\xDF\x5C", true, true, false, false},          // 運 at the end
        {"\xA5\xE0", true, true, false, true},            // 932: E0 opens a character at the end
        {"\x95/x", false, false, false, false},            // unsafe by the rules of 936 anyway
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlawOfName(c.name, kCodePage936) == NameFlaw::None, c.safeIn936) << c.name;
        EXPECT_EQ(FlawOfName(c.name, kCodePage950) == NameFlaw::None, c.safeIn950) << c.name;
        EXPECT_EQ(FlawOfName(c.name, kCodePage932) == NameFlaw::None, c.safeIn932) << c.name;
        EXPECT_EQ(FlawOfName(c.name, kCodePage1252) == NameFlaw::None, c.safeIn1252) << c.name;
    }
}

// The same check for every ANSI code page of Windows, as a package writer
// asks it: the pages given here are Windows' own (932 opens characters
// with 81-9F and E0-FC, 936, 949 and 950 with 81-FE, the rest have single
// bytes only).
TEST(RefusingCodePages, NamesEveryCodePageThatSplitsAName) {
    const std::vector<unsigned> singleByte = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    std::vector<unsigned> singleByteAnd932 = singleByte;
    singleByteAnd932.insert(singleByteAnd932.begin() + 1, 932);
    const struct {
        std::string name;
        std::vector<unsigned> pages;
    } cases[] = {
        {"setup.exe", {}},
        {"\xD6\xD0\xCE\xC4.txt", {}},               // 中文: no ASCII trail byte
        {"\xDF\x5C.txt", singleByteAnd932},           // 運: DF is no lead byte in 932
        {"\x81\x5C" "x.txt", singleByte},             // 81 opens a character in 932 too
        {"\x9F\x5C", singleByte},                     // the last lead of 932's first range
        {"\xA0\x5C", singleByteAnd932},               // and the byte after it
        {"\xFC\x5C", singleByte},                     // the last lead of 932's second range
        {"\xFD\x5C", singleByteAnd932},               // and the byte after it
        {"\xA5\xE0", {932}},                          // ム: 932 ends inside a character
        {"\xB0\x5C\xB0\xE0", singleByteAnd932},
    };
    for (const auto& c : cases) {
        std::vector<unsigned> pages;
        for (const CodePageRefusal& refusal : RefusingCodePages(c.name)) {
            pages.push_back(refusal.CodePage);
            EXPECT_EQ(refusal.Flaw, refusal.CodePage == 932 && c.name == "\xA5\xE0" ? NameFlaw::SystemEndsInsideCharacter
                                                                                   : NameFlaw::SystemPathSeparator)
                << c.name << " in " << refusal.CodePage;
        }
        EXPECT_EQ(pages, c.pages) << c.name;
    }
}

}  // namespace
}  // namespace vx

TEST(SplashFiles, ChosenByColourDepth) {
    const struct {
        int bits;
        const char* existence;
        const char* measuring;
        const char* picture;
    } cases[] = {
        {0, "Setup16.bmp", "setup16.bmp", "Setup16.bmp"},  // depth unknown
        {4, "Setup16.bmp", "setup16.bmp", "Setup16.bmp"},
        {8, "Setup16.bmp", "setup16.bmp", "Setup16.bmp"},
        {15, "Setup16.bmp", "setup16.bmp", "Setup16.bmp"},
        {16, "Setup.bmp", "setup.bmp", "Setup.bmp"},
        {24, "Setup.bmp", "setup.bmp", "Setup.bmp"},
        {32, "Setup.bmp", "setup.bmp", "Setup.bmp"},
    };
    for (const auto& c : cases) {
        const vx::SplashFileNames names = vx::SplashFileNamesFor(c.bits);
        EXPECT_STREQ(names.Existence, c.existence) << c.bits;
        EXPECT_STREQ(names.Measuring, c.measuring) << c.bits;
        EXPECT_STREQ(names.Picture, c.picture) << c.bits;
    }
}

