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

    // Runs every step in order; reports failures in the application's
    // error box and returns. Only the splash step's out-of-memory failure
    // leaves it.
    void RunBootstrap();

    // State of the run, readable for tests and for the caller.
    const std::string& SourceDir() const { return sourceDir_; }
    const std::string& WorkDir() const { return workDir_; }
    bool SilentMode() const { return silentMode_; }
    bool SplashFound() const { return splashFound_; }
    const std::string& ErrorContext() const { return errorContext_; }

    // The temporary mode's directory names: "~vx" + 0..998 + ".dir".
    static constexpr std::int32_t kWorkDirNames = 999;
    static constexpr std::int64_t kTitleOffset = 296;
    static constexpr std::size_t kTitleSize = 260;

private:
    void checkPackage();
    bool makeWorkingDirectory();
    std::optional<std::string> readTitle();
    void launchSecondStage();

    BootstrapSeams seams_;
    std::string argument1_;
    std::string sourceDir_;
    std::string workDir_;
    bool silentMode_ = false;
    bool splashFound_ = false;
    std::string errorContext_;
};

// The second stage's command line: its unquoted path, then the source
// directory twice in quotes, the second after /sourcepath.
std::string SecondStageCommandLine(const std::string& workDir, const std::string& sourceDir);

}  // namespace vx
