#include "bootstrap/bootstrap.hpp"

#include <array>
#include <cstring>

#include "bootstrap/busy_delay.hpp"
#include "bootstrap/purge_directory.hpp"
#include "bootstrap/texts.hpp"
#include "file/failure.hpp"
#include "package/ascii.hpp"
#include "package/extraction.hpp"

namespace vx {
namespace {

// Raised where a step stops the run; the main scope shows ErrorContext
// (or the generic text), never this failure's own text.
class StepFailed : public Failure {
public:
    using Failure::Failure;
};

constexpr std::uint16_t kShowNormal = 5;  // SW_SHOW
constexpr char kRestartMarker[] = "~~~~~~~~.~~~";

std::string WithTrailingBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

}  // namespace

std::string SecondStageCommandLine(const std::string& workDir, const std::string& sourceDir) {
    return workDir + "setup.exe " + '"' + sourceDir + "\" " + "/sourcepath \"" + sourceDir + '"';
}

void Bootstrap::RunBootstrap() {
    // The package is looked for beside the executable, wherever the
    // process was started from.
    const std::string exe = seams_.files.executablePath();
    sourceDir_ = WithTrailingBackslash(exe.substr(0, exe.find_last_of('\\') + 1));

    // Outside the main scope: the splash absorbs its own failures, all but
    // running out of memory.
    splashFound_ = seams_.windows.showSplash(sourceDir_);

    try {
        silentMode_ = AsciiUpper(argument1_) == "/S";
        checkPackage();
        if (!makeWorkingDirectory()) return;
        seams_.windows.placeAndShowMain(splashFound_);

        const std::optional<std::string> title = readTitle();
        if (!title) {
            // A damaged title ends the run silently; only a temporary
            // directory is ours to remove.
            if (!silentMode_) PurgeDirectory(seams_.files, workDir_);
            return;
        }
        seams_.windows.showMessage(*title + texts::kStartingMessage);

        try {
            ExtractionJob job;
            job.sourceDir = sourceDir_;
            job.workDir = workDir_;
            job.silentMode = silentMode_;
            seams_.extractor.extract(job, seams_.windows.extractionHost());
        } catch (...) {
            errorContext_ = texts::kExtractionFailed;
            throw;
        }

        // The full gauge stays on screen for two seconds.
        BusyDelay(seams_.clock, 2000);
        seams_.windows.destroyWindows();

        try {
            launchSecondStage();
        } catch (...) {
            errorContext_ = texts::kLaunchFailed;
            throw;
        }
    } catch (...) {
        seams_.windows.errorBox(errorContext_.empty()
                                    ? std::string(texts::kGenericError)
                                    : texts::kDetailedHeading + errorContext_);
    }
}

void Bootstrap::checkPackage() {
    static constexpr std::array<std::pair<const char*, const char*>, 3> kRequired{{
        {"_SETUP.LST", texts::kListFileMissing},
        {"_SETUP.z", texts::kDataFileMissing},
        {"_SETUP.LIB", texts::kLibraryFileMissing},
    }};
    for (const auto& [name, message] : kRequired) {
        if (!seams_.files.isPlainFile(sourceDir_ + name)) {
            errorContext_ = message;
            throw StepFailed("package file missing");
        }
    }
}

bool Bootstrap::makeWorkingDirectory() {
    if (silentMode_) {
        workDir_ = sourceDir_;
        return true;
    }
    seams_.random.seedFromClock();

    // A path of 260 characters or more does not fit the buffer; it is
    // treated like no temporary path at all.
    constexpr std::uint32_t kBufferSize = 260;
    std::array<char, kBufferSize> buffer{};
    const std::uint32_t length = seams_.files.tempPath(buffer.data(), kBufferSize);
    if (length == 0 || length >= kBufferSize) {
        seams_.windows.errorBox(texts::kNoTempPath);
        return false;
    }
    const std::string parent =
        WithTrailingBackslash(std::string(buffer.data(), strnlen(buffer.data(), kBufferSize)));

    auto nameFor = [&](std::int32_t number) {
        return parent + "~vx" + std::to_string(number) + ".dir";
    };
    // The creation is the test of a name: no other run can take it between
    // a test and the creation. Two runs started within one clock tick draw
    // the same names, and the slower one simply draws on; a plain file of
    // the drawn name is a taken name like a directory. Random draws first,
    // as many as there are names; should those all hit taken names, a
    // sweep finds any free one left. Only when all 999 are taken does the
    // step fail, like any other failed creation.
    for (std::int32_t draw = 0; draw < kWorkDirNames; ++draw) {
        workDir_ = nameFor(seams_.random.next(kWorkDirNames));
        if (seams_.files.claimDirectory(workDir_)) return true;
    }
    for (std::int32_t number = 0; number < kWorkDirNames; ++number) {
        workDir_ = nameFor(number);
        if (seams_.files.claimDirectory(workDir_)) return true;
    }
    throw StepFailed("every working-directory name is taken");
}

std::optional<std::string> Bootstrap::readTitle() {
    // Opening, positioning and closing are failures of the main scope; only
    // the read itself decides the silent end.
    std::unique_ptr<ReadOnlyFile> file = seams_.files.openForReading(sourceDir_ + "_setup.lib");
    file->seek(kTitleOffset);
    std::array<char, kTitleSize> field{};
    try {
        file->readExact(field.data(), field.size());
    } catch (...) {
        return std::nullopt;
    }
    file->close();
    return std::string(field.data(), strnlen(field.data(), field.size()));
}

void Bootstrap::launchSecondStage() {
    workDir_ = WithTrailingBackslash(workDir_);
    if (silentMode_) return;

    // A failed start and every exit code lead on alike.
    seams_.launcher.ExecuteAndWait(workDir_ + "setup.exe", SecondStageCommandLine(workDir_, sourceDir_),
                                   kShowNormal, workDir_);

    const std::string marker = workDir_ + kRestartMarker;
    if (seams_.files.isPlainFile(marker)) {
        seams_.files.deleteFile(marker);
        PurgeDirectory(seams_.files, workDir_);
        seams_.launcher.enableShutdownPrivilege();
        seams_.launcher.requestRestart(kInstallationRestartReason);
    } else {
        PurgeDirectory(seams_.files, workDir_);
    }
}

}  // namespace vx
