#pragma once
// Whole install runs of Setup.exe with a stand-in second stage packed as
// setup.exe. The stand-in writes a record of how it was started and copies
// what it found in its directory to the case folder, so a case can check
// the launch and the extracted files after the working folder is gone.

#include <optional>
#include <string>
#include <vector>

#include "harness/folder_watch.hpp"
#include "setup_fixture.hpp"

namespace vx::e2e {

// One start of the stand-in second stage, as it recorded it.
struct SecondStageStart {
    std::string CommandLine;
    std::string Directory;  // its current directory
    unsigned long StartupFlags = 0;
    unsigned long ShowState = 0;
    unsigned long ParentProcessId = 0;
    int VisibleParentWindows = -1;
    // Class and visibility of every top-level window of the parent.
    std::vector<std::string> ParentWindows;
    // "returned" once a broadcast the configuration asked for came back.
    std::string Broadcast;
    // Whether it ran with an elevated token.
    int Elevated = -1;
    // Its current directory's descriptor (SDDL), and the SIDs that it lets
    // change something in the directory.
    std::string DirectorySddl;
    std::vector<std::string> Writers;
    // The child it left holding a file (hold=), 0 when none.
    unsigned long HolderProcessId = 0;
};

// The compressed chunk the bootstrapper reads at most at a time, and the
// wait it adds after each read and once more per entry.
inline constexpr std::size_t kChunkSize = 16384;
inline constexpr Milliseconds kChunkPause = 50;
inline constexpr Milliseconds kClosingPause = 2000;

class InstallRunCase : public SetupCase {
protected:
    void SetUp() override;

    // An install run whose second stage records into the case folder.
    RunOptions InstallRun(std::wstring arguments) const;
    // An install run with TEMP/TMP = temp that ends without a box; the
    // working folders it made there.
    std::vector<std::wstring> InstallInto(const std::filesystem::path& temp);
    std::vector<SecondStageStart> SecondStageStarts() const;
    // What the second stage found in its directory (the copies it made).
    std::string SeenByTheSecondStage(std::wstring_view name) const;
    std::vector<std::wstring> NamesSeenByTheSecondStage() const;

    // The source folder as the bootstrapper sees it: ending with '\'.
    std::string SourceDirText() const;
    // The working folder <tmp>\<name>, with its trailing backslash.
    std::string WorkDirText(const std::wstring& name) const;

    std::filesystem::path recordFile;
    std::filesystem::path seenFolder;
};

// The stand-in's bytes, and the two entries that make it the package's
// second stage: setup.exe and its configuration stage2.cfg.
const std::string& SecondStageProgram();
std::vector<PackageEntry> SecondStageEntries(const std::string& configuration);
// A package titled `title` of the second stage run with `configuration`,
// then the `more` entries.
PackageSpec SecondStagePackage(std::string title, const std::string& configuration,
                               std::vector<PackageEntry> more = {});
// Folders of 'a's made under base until the path is `length` characters
// long (without a trailing backslash); returns the deepest.
std::filesystem::path MakeLongFolder(const std::filesystem::path& base, std::size_t length);
// Incompressible bytes (a fixed pseudo-random sequence), so that the
// stream is about as long as the content and takes ceil(n / 16384) reads.
std::string Noise(std::size_t length, std::uint32_t seed);
// The reads of one entry's stream and the pause the bootstrapper takes for
// a package: 50 ms per chunk and per entry, plus the closing two seconds.
Milliseconds PacingFloor(const std::vector<PackageEntry>& entries);
// The working folders ("~vx<n>.dir") created in a watched folder.
std::vector<std::wstring> WorkingFoldersAdded(FolderWatch& watch);
// The visible progress window of a run, if it has one now.
std::optional<WindowInfo> ProgressWindow(const ProcessRun& run);

}  // namespace vx::e2e
