// What scripts rely on: the JSON codes of create and test, --exclude and
// --dry-run on create, and the shell patterns --exclude takes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/medium_fixture.hpp"
#include "support/package_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/vxpack_program.hpp"
#include "vxpack/shell_pattern.hpp"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FixtureEntry;
using testing::FixturePackage;
using testing::Has;
using testing::Outcome;
using testing::Snapshot;
using testing::TempDir;
using testing::Vxpack;
using testing::WriteBytes;

// The pattern must match the whole name, letter case included. '*' also matches the empty name,
// '?' takes one UTF-8 character whatever its byte count, and a backslash makes the next character
// literal.
TEST(ShellPattern, MatchesWholeNamesAsTarDoes) {
    const struct {
        const char* Pattern;
        const char* Name;
        bool Matches;
    } cases[] = {
        {"Thumbs.db", "Thumbs.db", true},
        {"Thumbs.db", "thumbs.db", false},  // letter case counts
        {"*.tmp", "a.tmp", true},
        {"*.tmp", "a.tmp.txt", false},      // the whole name
        {"*", "", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", "\xE4\xB8\xAD.txt", true},  // one character, three bytes of UTF-8
        {"[abc].log", "b.log", true},
        {"[abc].log", "d.log", false},
        {"[a-c]x", "cx", true},
        {"[!a-c]x", "cx", false},
        {"[!a-c]x", "dx", true},
        {"[]]", "]", true},                  // a ']' first in the set is one of it
        {"[ab", "[ab", true},                // an open set is a plain '['
        {"\\*", "*", true},
        {"\\*", "a", false},
        {".*", ".gitignore", true},
        {".*", "gitignore", false},
    };
    // Pattern and name go into the failure text, so the failing row is named.
    for (const auto& c : cases)
        EXPECT_EQ(tool::ShellPatternMatches(c.Pattern, c.Name), c.Matches) << c.Pattern << " ~ " << c.Name;
}

// Each fault test knows, once, with the code its JSON gives it.
TEST(VxpackJson, TestGivesEachProblemItsCode) {
    // Each package pairs the faulty entry with a setup.exe entry of the same 3000-byte text.
    const Bytes text = testing::Text(3000);
    const FixtureEntry second{"setup.exe", text};
    const struct {
        const char* Code;
        FixturePackage Package;
        std::function<void(const fs::path&)> Damage;
        // Data is one "key": value member, written exactly as the JSON writer spaces it, that must
        // appear in the fault's own object.
        const char* Data;  // a member of its data, as the JSON holds it
    } cases[] = {
        {"checksum_mismatch", FixturePackage{{second, FixtureEntry{"a", text}.WithChecksum(7)}}, {},
         "\"listed\": \"00000007\""},
        {"damaged_stream", FixturePackage{{second, FixtureEntry{"a", text}.WithStream({0x78, 0x9c, 0x07, 0})}}, {},
         "\"entry\": 2"},
        {"name_too_long", FixturePackage{{second, FixtureEntry{std::string(80, 'n'), text}.WithNameLength(90)}}, {},
         "\"size\": 90"},
        {"unsafe_name", FixturePackage{{second, FixtureEntry{"a:b", text}}}, {}, "\"flaw\": \"colon\""},
        {"replaces_package_file", FixturePackage{{second, FixtureEntry{"_setup.z", text}}}, {}, "\"entry\": 2"},
        {"negative_size", FixturePackage{{second, FixtureEntry{"a", text}.WithCompressedSize(-1)}}, {},
         "\"size\": 4294967295"},
        {"stream_place_unknown",
         FixturePackage{{FixtureEntry{"a", text}.WithCompressedSize(-1), second, FixtureEntry{"b", text}}}, {},
         "\"last_entry\": 2"},
        {"data_file_ends", FixturePackage{{second, FixtureEntry{"a", text}}},
         [](const fs::path& dir) { fs::resize_file(dir / "_SETUP.z", 10); }, "\"size\": 10"},
        {"list_ends", FixturePackage{{second}, 3u}, {}, "\"count\": 3"},
        {"list_size_mismatch", FixturePackage{{second}},
         [](const fs::path& dir) {
             Bytes list = testing::ReadBytes(dir / "_SETUP.LST");
             // The list file is 4 + 93 bytes per entry, so this one-entry list should be 97 bytes.
             // Two inserted bytes make it 99, and the finding names 97 as expected.
             list.insert(list.end() - 4, {1, 2});  // stray bytes before the count
             WriteBytes(dir / "_SETUP.LST", list);
         },
         "\"expected\": 97"},
        {"case_clash", FixturePackage{{second, FixtureEntry{"a", text}, FixtureEntry{"A", text}}}, {},
         "\"other_entry\": 1"},
        {"data_trailing_bytes", FixturePackage{{second}},
         [](const fs::path& dir) {
             Bytes data = testing::ReadBytes(dir / "_SETUP.z");
             data.push_back(0);
             WriteBytes(dir / "_SETUP.z", data);
         },
         "\"streams\": "},
        {"library_missing", FixturePackage{{second}}, [](const fs::path& dir) { fs::remove(dir / "_SETUP.LIB"); },
         "\"code\": \"library_missing\""},
        {"library_too_short", FixturePackage{{second}}, [](const fs::path& dir) { fs::resize_file(dir / "_SETUP.LIB", 9); },
         "\"size\": 9"},
        {"data_missing", FixturePackage{{second}}, [](const fs::path& dir) { fs::remove(dir / "_SETUP.z"); },
         "\"code\": \"data_missing\""},
    };
    // Each case gets a fresh folder: the package is written first, then the sealed-or-not program
    // beside it, then the damage.
    for (const auto& c : cases) {
        TempDir dir;
        testing::WritePackage(dir.Path(), c.Package);
        WriteBytes(dir.Path() / "Setup.exe", testing::PeProgram());
        if (c.Damage) c.Damage(dir.Path());
        // Exit 2 means damage, as against 1 for refused input.
        const Outcome tested = Vxpack({"test", dir.Path().string(), "--json"});
        EXPECT_EQ(tested.Code, 2) << c.Code << "\n" << tested.Err;
        // Locates the object that opens with this case's code; other findings may come before it.
        const std::size_t at = tested.Out.find(std::string("{\"code\": \"") + c.Code + "\"");
        ASSERT_NE(at, std::string::npos) << c.Code << "\n" << tested.Out;
        // The finding runs to the next newline, so each finding object must sit on one line and
        // Data must be inside that same line.
        const std::string finding = tested.Out.substr(at, tested.Out.find('\n', at) - at);
        EXPECT_TRUE(Has(finding, c.Data)) << c.Code << ": " << finding;
        // One document: one object, the exit code in it.
        EXPECT_EQ(tested.Out.front(), '{') << c.Code;
        EXPECT_TRUE(Has(tested.Out, "\"exit\": 2")) << c.Code;
    }
}

// The seal and the signature are codes; the warnings are findings too.
TEST(VxpackJson, TestGivesTheSealStateAndWarningsAsCodes) {
    // A package whose only entry is "a", beside an unsealed program: nothing is damaged, so the
    // exit is 0. The seal and signature states and the two warnings still appear as codes.
    TempDir dir;
    testing::WritePackage(dir.Path(), FixturePackage{{FixtureEntry{"a", testing::Text(10)}}});
    WriteBytes(dir.Path() / "Setup.exe", testing::PeProgram());
    const Outcome tested = Vxpack({"test", dir.Path().string(), "--json"});
    EXPECT_EQ(tested.Code, 0) << tested.Err;
    EXPECT_TRUE(Has(tested.Out, "\"setup_exe\": {\"seal\": \"not_sealed\", \"signature\": \"unsigned\"")) << tested.Out;
    EXPECT_TRUE(Has(tested.Out, "{\"code\": \"no_second_stage\"")) << tested.Out;
    EXPECT_TRUE(Has(tested.Out, "{\"code\": \"not_sealed\"")) << tested.Out;
}

// Each input breaks a different rule of create: a sub-folder, a package file's name, a device
// name, a name of 81 characters over the 80 allowed, and a splash inside the package. All of them
// are reported, exit is 1, and the output folder is never made.
TEST(VxpackJson, CreateGivesEachRefusalItsCodeAndWritesNothing) {
    TempDir work;
    const fs::path in = work.Path() / "in";
    fs::create_directories(in / "sub");
    WriteBytes(in / "setup.exe", testing::Text(10));
    WriteBytes(in / "_SETUP.LST", testing::Text(10));
    WriteBytes(in / "con.txt", testing::Text(10));
    WriteBytes(in / std::string(81, 'n'), testing::Text(10));
    WriteBytes(in / "Setup.bmp", testing::Text(10));
    const fs::path out = work.Path() / "out";
    const Outcome created = Vxpack({"create", in.string(), out.string(), "--title", "T ", "--json"});
    EXPECT_EQ(created.Code, 1) << created.Err;
    for (const char* expected :
         {"{\"code\": \"sub_folder\", \"name\": \"sub\"", "{\"code\": \"replaces_package_file\", \"name\": \"_SETUP.LST\"",
          "{\"code\": \"unsafe_name\", \"name\": \"con.txt\", \"flaw\": \"device_name\"",
          "{\"code\": \"name_too_long\"", "{\"code\": \"splash_in_package\", \"name\": \"Setup.bmp\""})
        EXPECT_TRUE(Has(created.Out, expected)) << expected << "\n" << created.Out;
    // The exit member closes the object, after every refusal.
    EXPECT_TRUE(Has(created.Out, "\"exit\": 1}")) << created.Out;
    EXPECT_FALSE(fs::exists(out));
}

// --exclude leaves names out as tar does, -v lists them; --dry-run checks
// all and writes nothing, a folder already there included.
TEST(VxpackCreate, ExcludeAndDryRun) {
    // Five files of 100 bytes each, three of them matched by the patterns below.
    TempDir work;
    const fs::path in = work.Path() / "in";
    fs::create_directories(in);
    for (const char* name : {"setup.exe", "readme.txt", "Thumbs.db", ".gitignore", "a.tmp"})
        WriteBytes(in / name, testing::Text(100));
    const fs::path out = work.Path() / "out";
    // Both spellings are covered: "--exclude X" as two words and "--exclude=X" as one.
    const std::vector<std::string> excludes = {"--exclude", "Thumbs.db", "--exclude", ".*", "--exclude=*.tmp"};

    std::vector<std::string> dry = {"create", in.string(), out.string(), "--title", "T ", "--dry-run", "-v"};
    dry.insert(dry.end(), excludes.begin(), excludes.end());
    const Outcome planned = Vxpack(dry);
    EXPECT_EQ(planned.Code, 0) << planned.Err;
    // Five files minus three excluded leaves 2 files, 2 x 100 = 200 bytes.
    EXPECT_TRUE(Has(planned.Err, "would pack 2 files, 200 bytes")) << planned.Err;
    for (const char* name : {"excluded 'Thumbs.db'", "excluded '.gitignore'", "excluded 'a.tmp'"})
        EXPECT_TRUE(Has(planned.Err, name)) << planned.Err;
    EXPECT_FALSE(fs::exists(out));

    // A dry run over an existing medium leaves it byte for byte.
    fs::create_directories(out);
    // An existing medium with a splash in it; the dry run must leave it byte for byte.
    WriteBytes(out / "Setup.bmp", testing::Bitmap(2, 2));
    const auto before = Snapshot(out);
    std::vector<std::string> json = {"create", in.string(), out.string(), "--title", "T ", "--dry-run", "--json"};
    json.insert(json.end(), excludes.begin(), excludes.end());
    const Outcome plannedJson = Vxpack(json);
    EXPECT_EQ(plannedJson.Code, 0) << plannedJson.Err;
    // A dry run compresses nothing, so data_bytes is null while files and input_bytes are counted.
    EXPECT_TRUE(Has(plannedJson.Out, "\"dry_run\": true, \"files\": 2, \"input_bytes\": 200, \"data_bytes\": null"))
        << plannedJson.Out;
    // The excluded names are listed in byte order: '.' sorts before 'T', which sorts before 'a'.
    EXPECT_TRUE(Has(plannedJson.Out, "\"excluded\": [\".gitignore\", \"Thumbs.db\", \"a.tmp\"]")) << plannedJson.Out;
    EXPECT_EQ(Snapshot(out), before);

    // Packed for real, the excluded names are not in the list.
    fs::remove_all(out);
    // The same excludes packed for real and quietly, then listed to see what went in.
    std::vector<std::string> real = {"create", in.string(), out.string(), "--title", "T ", "-q"};
    real.insert(real.end(), excludes.begin(), excludes.end());
    ASSERT_EQ(Vxpack(real).Code, 0);
    const Outcome listed = Vxpack({"list", out.string()});
    EXPECT_TRUE(Has(listed.Out, "readme.txt")) << listed.Out;
    for (const char* name : {"Thumbs.db", ".gitignore", "a.tmp"}) EXPECT_FALSE(Has(listed.Out, name)) << listed.Out;
}

// The summaries count in words: one file, one job, one problem.
TEST(VxpackCreate, SummariesSaySingularForOne) {
    // Exactly one file and one job, so each summary must use the singular form.
    TempDir work;
    fs::create_directories(work.Path() / "in");
    WriteBytes(work.Path() / "in" / "setup.exe", testing::Text(100));
    const Outcome created = Vxpack({"create", (work.Path() / "in").string(), (work.Path() / "out").string(), "--title",
                                    "T ", "-j", "1", "--no-setup-exe"});
    ASSERT_EQ(created.Code, 0) << created.Err;
    EXPECT_TRUE(Has(created.Err, "packed 1 file, 100 bytes")) << created.Err;
    EXPECT_TRUE(Has(created.Err, ", 1 job)")) << created.Err;
    // One stray byte after the last stream gives exactly one problem for the singular check.
    Bytes data = testing::ReadBytes(work.Path() / "out" / "_SETUP.z");
    data.push_back(0);
    WriteBytes(work.Path() / "out" / "_SETUP.z", data);
    const Outcome tested = Vxpack({"test", (work.Path() / "out").string()});
    EXPECT_TRUE(Has(tested.Err, "vxpack: 1 problem found;")) << tested.Err;
}

}  // namespace
}  // namespace vx
