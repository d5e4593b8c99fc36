// Setup.exe's entry: the D command or the install run.
#include <windows.h>

#include "base/callback_boundary.hpp"
#include "bootstrap/bootstrap.hpp"
#include "bootstrap/command_line.hpp"
#include "bootstrap/purge_directory.hpp"
#include "bootstrap/texts.hpp"
#include "file/file.hpp"
#include "file/path.hpp"
#include "file/text_conversion.hpp"
#include "setup/dll_search.hpp"
#include "setup/package_extractor.hpp"
#include "setup/seams_win32.hpp"
#include "ui/bootstrap_windows.hpp"
#include "window/application.hpp"

using vx::CallbackBoundary;

namespace {

// The executable's name without its extension: the application's title.
std::string ExecutableTitle() {
    std::string name(vx::NamePart(vx::ExecutablePath(), vx::SystemCodePage()));
    // A dot's byte is below every trail byte range, so a byte search finds
    // only real dots.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

int StartBootstrap(vx::FileSystem& files, const std::string& argument1) {
    vx::window::Application application(ExecutableTitle());
    vx::TickClock clock;
    vx::TimeSeededRandom random;
    // The progress window is made hidden: the splash, when there is one,
    // is the first window on screen.
    vx::ui::Win32BootstrapWindows windows(application, files);
    vx::PackageExtractor extractor;
    vx::Win32ProcessLauncher launcher;
    vx::Bootstrap bootstrap(vx::BootstrapSeams{files, clock, random, windows, extractor, launcher}, argument1);
    bootstrap.RunBootstrap();
    return bootstrap.ExitCode();
}

int RunSetup() {
    vx::RestrictDllSearchToSystem();
    const std::vector<std::string> words = vx::SplitCommandLine(GetCommandLineA());
    const vx::ModeChoice choice = vx::ChooseMode(words);
    vx::Win32FileSystem files;
    if (choice.Mode == vx::RunMode::Purge) {
        vx::PurgeDirectory(files, choice.PurgeTarget);
        return 0;
    }
    return StartBootstrap(files, vx::Argument(words, 1));
}

// Only what comes before the run's own error handling fails out to here:
// the creation of the windows (no memory, no resources), the executable's
// own path, the splash's measuring bitmap. Say so rather than vanish, and
// end with a non-zero code.
int FailedBeforeTheRun() {
    MessageBoxW(nullptr, vx::ScreenText(vx::texts::kGenericError).c_str(),
                vx::ScreenText(vx::texts::kErrorCaption).c_str(), MB_ICONERROR);
    return 1;
}

}  // namespace

// The program is compiled as one translation unit in which everything else
// is private to it (src/setup/CMakeLists.txt); the entry point is what the
// startup code calls from outside, and no failure unwinds into it.
[[gnu::externally_visible]] int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) noexcept {
    return CallbackBoundary(RunSetup, FailedBeforeTheRun);
}
