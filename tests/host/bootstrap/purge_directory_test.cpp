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

TEST_F(PurgeDirectoryTest, MissingOrEmptyDirectoryDoesNothing) {
    files.addFile("C:\\keep.txt");
    PurgeDirectory(files, "C:\\nowhere");
    PurgeDirectory(files, "");
    EXPECT_TRUE(files.exists("C:\\keep.txt"));
    for (const auto& event : log) EXPECT_NE(event.rfind("del ", 0), 0u) << event;
}

}  // namespace
}  // namespace vx::testing
