#pragma once
// The common ground of the Setup.exe cases: a fresh case folder holding
// src\Setup.exe (the source folder), tmp (the run's temporary folder) and
// cwd (the run's current folder), and the two ways a run can end that the
// cases check again and again: through the error box, or silently.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "box_texts.hpp"
#include "harness/capture.hpp"
#include "harness/case_folder.hpp"
#include "harness/package_builder.hpp"
#include "harness/process_run.hpp"
#include "harness/texts.hpp"

namespace vx::e2e {

// Generous: Wine starts a process in about half a second on this machine,
// but a loaded machine may take many times that.
inline constexpr Milliseconds kRunTimeout = 60000;

class SetupCase : public testing::Test {
protected:
    void SetUp() override;

    // Setup.exe in src, with TEMP/TMP = tmp and the current folder cwd.
    RunOptions SetupRun(std::wstring arguments) const;

    // Waits for the error box, checks its caption, text, single OK button
    // and error icon, saves its picture, presses OK and expects exit code 0.
    MessageBoxInfo ExpectErrorBoxThenExit(ProcessRun& run, std::string_view expectedCp936Text);
    // Expects the run to end by itself with exit code 0, never having
    // shown a window.
    void ExpectSilentExit(ProcessRun& run);
    // Expects the run to end by itself with exit code 0 without any
    // message box; the progress window may have come and gone (it is shown
    // before the title is read).
    void ExpectEndWithoutBox(ProcessRun& run);

    // A picture saved under the current test's name.
    std::filesystem::path SavePicture(const Picture& picture, std::wstring_view suffix = L"");

    std::unique_ptr<CaseFolder> folder;
    std::filesystem::path setupExe;
    std::filesystem::path tempDir;
    std::filesystem::path currentDir;
};

// A package whose library file is too short to hold the title field:
// every other file is sound, so the run gets as far as reading the title.
PackageSpec PackageWithShortLibrary(std::size_t libraryLength = 300);

}  // namespace vx::e2e
