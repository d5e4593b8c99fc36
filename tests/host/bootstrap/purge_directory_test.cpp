#include <gtest/gtest.h>

#include "bootstrap/purge_directory.hpp"
#include "fakes.hpp"

namespace vx::testing {
namespace {

class PurgeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.addDirectory("C:");
        files.addDirectory("C:\\W");
    }
    EventLog log;
    FakeFileSystem files{log};
};

TEST_F(PurgeDirectoryTest, RemovesPlainFilesAndTheDirectoryWithOrWithoutBackslash) {
    for (const char* dir : {"C:\\W", "C:\\W\\"}) {
        SetUp();
        files.addFile("C:\\W\\a.txt");
        files.addFile("C:\\W\\hidden.sys");  // attributes do not matter to deletion
        PurgeDirectory(files, dir);
        EXPECT_FALSE(files.exists("C:\\W")) << dir;
        EXPECT_TRUE(files.exists("C:"));
    }
}

TEST_F(PurgeDirectoryTest, LeavesReadOnlyFilesSubdirectoriesAndTheirParent) {
    files.addFile("C:\\W\\a.txt");
    files.addFile("C:\\W\\locked.txt", "", /*readOnly=*/true);
    files.addDirectory("C:\\W\\sub");
    files.addFile("C:\\W\\sub\\inner.txt");
    PurgeDirectory(files, "C:\\W");
    EXPECT_FALSE(files.exists("C:\\W\\a.txt"));
    EXPECT_TRUE(files.exists("C:\\W\\locked.txt"));
    EXPECT_TRUE(files.exists("C:\\W\\sub\\inner.txt"));
    EXPECT_TRUE(files.exists("C:\\W"));
}

TEST_F(PurgeDirectoryTest, MissingEmptyOrBrokenDirectoryDoesNothing) {
    files.addFile("C:\\keep.txt");
    PurgeDirectory(files, "C:\\nowhere");
    PurgeDirectory(files, "");
    // Ends inside a double-byte character: no folder's name, and a closing
    // backslash would be taken as the character's second byte.
    files.addDirectory("C:\\W\xDF");
    files.addFile("C:\\W\xDF\\a.txt");
    PurgeDirectory(files, "C:\\W\xDF");
    EXPECT_TRUE(files.exists("C:\\W\xDF\\a.txt"));
    EXPECT_TRUE(files.exists("C:\\keep.txt"));
    for (const auto& event : log) EXPECT_NE(event.rfind("del ", 0), 0u) << event;
}

// A folder whose name ends in a character with the trail byte 0x5C is
// purged, and not the files beside it whose names the byte would join to.
TEST_F(PurgeDirectoryTest, FolderEndingInATrailByteOf5CIsPurgedAndNothingBesideIt) {
    const struct {
        const CodePage* codePage;
        std::string character;
    } cases[] = {{&kCodePage936, "\xDF\x5C"}, {&kCodePage950, "\xA5\x5C"}};
    for (const auto& c : cases) {
        files.codePage = c.codePage;
        const std::string folder = "C:\\" + c.character;
        files.addDirectory(folder);
        files.addFile(folder + "\\a.txt");
        files.addFile(folder + "a.txt");  // beside it: what folder + "a.txt" names
        PurgeDirectory(files, folder);
        EXPECT_FALSE(files.exists(folder)) << c.character;
        EXPECT_TRUE(files.exists(folder + "a.txt")) << c.character;
    }
}

}  // namespace
}  // namespace vx::testing
