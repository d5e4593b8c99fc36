#include "bootstrap/bootstrap.hpp"

#include <utility>

#include "bootstrap/busy_delay.hpp"
#include "bootstrap/paced_extraction.hpp"
#include "bootstrap/purge_directory.hpp"
#include "bootstrap/second_stage_run.hpp"
#include "bootstrap/temporary_path.hpp"
#include "bootstrap/texts.hpp"
#include "base/failure.hpp"
#include "package/ascii.hpp"
#include "package/extraction.hpp"
#include "package/facts.hpp"
#include "package/package_files.hpp"

namespace vx {
namespace {

// Raised where a step stops the run. It carries what failed in the user's
// words, or nothing for the generic text; the failure's own text is never
// shown.
class StepFailed : public Failure {
public:
    explicit StepFailed(std::string context = {})
        : Failure("a step of the install run failed"), context_(std::move(context)) {}
    const std::string& Context() const noexcept { return context_; }

private:
    std::string context_;
};

// A stage whose every failure the user is told of by the stage's name,
// whatever the failure was.
template <class Stage>
void RunStage(const char* context, Stage&& stage) {
    try {
        stage();
    } catch (...) {
        throw StepFailed(context);
    }
}

constexpr char kRestartMarker[] = "~~~~~~~~.~~~";

}  // namespace

std::string SecondStageCommandLine(const std::string& workDir, const std::string& sourceDir) {
    std::string line = workDir;
    line.append(kSecondStageName).append(" \"").append(sourceDir).append("\" /sourcepath \"").append(sourceDir);
    return line += '"';
}

void Bootstrap::RunBootstrap() {
    // The package is looked for beside the executable, wherever the
    // process was started from.
    const std::string exe = seams_.Files.ExecutablePath();
    const CodePage& codePage = seams_.Files.PathCodePage();
    sourceDir_ = WithClosingSeparator(DirectoryPart(exe, codePage), codePage);

    // A sealed program parses no picture its seal does not vouch for: the
    // pictures are read, held and checked before the splash looks at them.
    if (seams_.Extractor.HoldSplash(sourceDir_) == SealCheck::Broken) {
        EndWithBrokenSeal();
        return;
    }
    // Outside the main scope: the splash absorbs its own failures, all but
    // running out of memory.
    splashFound_ = seams_.Windows.ShowSplash(seams_.Extractor.HeldSplash());

    try {
        RunMainScope();
    } catch (const StepFailed& failure) {
        ShowFinalError(failure.Context());
    } catch (...) {
        ShowFinalError({});
    }
}

void Bootstrap::RunMainScope() {
    silentMode_ = AsciiUpper(argument1_) == "/S";
    CheckPackage();
    // Before anything is made or written: a sealed program runs nothing
    // but the package it was sealed for.
    const SealCheck seal = seams_.Extractor.HoldPackage(sourceDir_);
    if (seal == SealCheck::Broken) {
        EndWithBrokenSeal();
        return;
    }
    sealed_ = seal == SealCheck::Matches;
    if (!MakeWorkingDirectory()) {
        EndWithoutTemporaryPath();
        return;
    }
    seams_.Windows.PlaceAndShowMain(splashFound_);

    const std::optional<std::string> title = ReadPackageTitle();
    if (!title) {
        EndWithUnreadableTitle();
        return;
    }
    seams_.Windows.ShowStartingMessage(*title);

    RunStage(texts::kExtractionFailed, [&] {
        ExtractionJob job;
        job.SourceDir = sourceDir_;
        job.WorkDir = workDir_;
        job.SilentMode = silentMode_;
        PacedGaugeHost host(seams_.Windows, seams_.Clock);
        seams_.Extractor.Extract(job, host);
    });

    // Without the pause a small package's window is gone before the user
    // has read it or seen the gauge full.
    BusyDelay(seams_.Clock, kFullGaugePauseMilliseconds);
    seams_.Windows.DestroyWindows();

    RunStage(texts::kLaunchFailed, [&] { LaunchSecondStage(); });
}

void Bootstrap::CheckPackage() {
    const std::pair<const PackageFileName&, const char*> required[] = {
        {kListFileName, texts::kListFileMissing},
        {kDataFileName, texts::kDataFileMissing},
        {kLibraryFileName, texts::kLibraryFileMissing},
    };
    for (const auto& [name, message] : required) {
        if (!seams_.Files.IsPlainFile(sourceDir_ + name.Checked)) throw StepFailed(message);
    }
}

bool Bootstrap::MakeWorkingDirectory() {
    if (silentMode_) {
        workDir_ = sourceDir_;
        return true;
    }
    seams_.Random.SeedFromClock();

    // A path of 260 characters or more is treated like no temporary path
    // at all; one too long for the package's names is passed over.
    const std::optional<std::string> temp =
        TemporaryFolder(seams_.Files, seams_.Files.LongestListedName(sourceDir_ + kListFileName.Opened));
    if (!temp) return false;
    const std::string parent = WithClosingSeparator(*temp, seams_.Files.PathCodePage());

    auto nameFor = [&](std::int32_t number) {
        return std::string(parent).append("~vx").append(std::to_string(number)).append(".dir");
    };
    // The creation is the test of a name: no other run can take it between
    // a test and the creation. Two runs started within one clock tick draw
    // the same names, and the slower one simply draws on; a plain file of
    // the drawn name is a taken name like a directory. Random draws first,
    // as many as there are names; should those all hit taken names, a
    // sweep finds any free one left. Only when all 999 are taken does the
    // step fail, like any other failed creation.
    for (std::int32_t draw = 0; draw < kWorkDirNames; ++draw) {
        workDir_ = nameFor(seams_.Random.Next(kWorkDirNames));
        if (seams_.Files.ClaimDirectory(workDir_)) return true;
    }
    for (std::int32_t number = 0; number < kWorkDirNames; ++number) {
        workDir_ = nameFor(number);
        if (seams_.Files.ClaimDirectory(workDir_)) return true;
    }
    throw StepFailed();  // no context: the generic box
}

std::optional<std::string> Bootstrap::ReadPackageTitle() {
    // Opening, positioning and closing are failures of the main scope; only
    // the read itself decides the quiet ending.
    std::unique_ptr<ReadOnlyFile> file =
        sealed_ ? seams_.Extractor.HeldLibrary() : seams_.Files.OpenForReading(sourceDir_ + kLibraryFileName.Opened);
    SeekToTitleField(*file);
    std::string title;
    try {
        title = ReadTitleField(*file);
    } catch (...) {
        return std::nullopt;
    }
    file->Close();
    return title;
}

void Bootstrap::LaunchSecondStage() {
    workDir_ = WithClosingSeparator(workDir_, seams_.Files.PathCodePage());
    if (silentMode_) return;

    switch (RunSecondStage(seams_.Launcher, seams_.Clock, workDir_ + kSecondStageName,
                           SecondStageCommandLine(workDir_, sourceDir_), kShowAsCreated, workDir_)) {
    case LaunchOutcome::NotStarted:
        // No setup.exe among the files, a path the system cannot take, or a
        // program still held when the retries ran out: nothing ran, and the
        // user is not told. It is no failure of the
        // stage, so the launch box stays for what raises in here (running
        // out of memory); the directory is ours to remove all the same.
    case LaunchOutcome::Ended:
        break;
    }

    const std::string marker = workDir_ + kRestartMarker;
    if (seams_.Files.IsPlainFile(marker)) {
        seams_.Files.DeletePlainFile(marker);
        PurgeWithoutLeftovers(seams_.Files, seams_.Clock, workDir_);
        seams_.Launcher.EnableShutdownPrivilege();
        seams_.Launcher.RequestRestart(kInstallationRestartReason);
    } else {
        PurgeWithoutLeftovers(seams_.Files, seams_.Clock, workDir_);
    }
}

void Bootstrap::EndWithoutTemporaryPath() {
    // The user is told why no directory could be made; the run has
    // nothing to clean up, as nothing was made.
    seams_.Windows.ErrorBox(texts::kNoTempPath);
}

void Bootstrap::EndWithUnreadableTitle() {
    // A damaged title ends the run without a word; only a temporary
    // directory is ours to remove.
    if (!silentMode_) PurgeDirectory(seams_.Files, workDir_);
}

void Bootstrap::EndWithBrokenSeal() {
    // Nothing was made yet; the user learns that the files beside the
    // program are not its own, and a caller learns it from the code.
    seams_.Windows.ErrorBox(texts::kPackageNotSealed);
    exitCode_ = kSealMismatchExitCode;
}

void Bootstrap::ShowFinalError(const std::string& context) {
    seams_.Windows.ErrorBox(context.empty() ? std::string(texts::kGenericError) : texts::kDetailedHeading + context);
}

}  // namespace vx
