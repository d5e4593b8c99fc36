#pragma once
// The install run: from finding the package to starting the second stage.

#include <cstdint>
#include <optional>
#include <string>

#include "bootstrap/seams.hpp"

namespace vx {

class Bootstrap {
public:
    // argument1: the first command-line argument ("/S" selects silent mode).
    Bootstrap(BootstrapSeams seams, std::string argument1)
        : seams_(seams), argument1_(std::move(argument1)) {}

    // Runs every step in order. A step that fails stops the run, and its
    // failure is shown once, in the final error box. Two endings stop the
    // run quietly and return, without that box: no temporary path, and a
    // title field that cannot be read. Only what fails before the main
    // scope leaves it: the executable's own path (unreadable, or not text
    // of the system's code page) and the splash step's out-of-memory
    // failure.
    void RunBootstrap();

    // What the process ends with: 0 on every path the run handles, except
    // a package that does not match the program's seal.
    int ExitCode() const { return exitCode_; }

    // State of the run, readable for tests.
    const std::string& SourceDir() const { return sourceDir_; }
    const std::string& WorkDir() const { return workDir_; }
    bool SilentMode() const { return silentMode_; }

    // The temporary mode's directory names: "~vx" + 0..998 + ".dir".
    static constexpr std::int32_t kWorkDirNames = 999;
    // The exit code of a run stopped by a package that its seal refuses.
    static constexpr int kSealMismatchExitCode = 577;

private:
    // Everything between the splash and the end, under the one handler
    // that shows the final error box.
    void RunMainScope();
    void CheckPackage();
    // False when the user's temporary path cannot be had.
    bool MakeWorkingDirectory();
    // Empty when the title field cannot be read in full.
    std::optional<std::string> ReadPackageTitle();
    void LaunchSecondStage();

    // The quiet endings.
    void EndWithoutTemporaryPath();
    void EndWithUnreadableTitle();
    void EndWithBrokenSeal();
    // The final error box: context names what failed, or is empty for the
    // generic text.
    void ShowFinalError(const std::string& context);

    BootstrapSeams seams_;
    std::string argument1_;
    std::string sourceDir_;
    std::string workDir_;
    bool silentMode_ = false;
    // The package matched the seal and is held: read only through it.
    bool sealed_ = false;
    int exitCode_ = 0;
    // Whether the splash file was there: the main window is placed by it.
    bool splashFound_ = false;
};

// The second stage's command line: its unquoted path, then the source
// directory twice in quotes, the second after /sourcepath.
std::string SecondStageCommandLine(const std::string& workDir, const std::string& sourceDir);

}  // namespace vx
