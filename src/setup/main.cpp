// Setup.exe's entry: the D command or the install run.
#include <windows.h>

#include "bootstrap/bootstrap.hpp"
#include "bootstrap/command_line.hpp"
#include "bootstrap/purge_directory.hpp"
#include "bootstrap/texts.hpp"
#include "file/file.hpp"
#include "file/path.hpp"
#include "setup/dll_search.hpp"
#include "setup/package_extractor.hpp"
#include "setup/win32_seams.hpp"
#include "ui/bootstrap_windows.hpp"
#include "window/application.hpp"
#include "window/text_encoding.hpp"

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

}  // namespace

// The program is compiled as one translation unit in which everything else
// is private to it (src/setup/CMakeLists.txt); the entry point is what the
// startup code calls from outside.
[[gnu::externally_visible]] int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    vx::RestrictDllSearchToSystem();
    const std::vector<std::string> words = vx::SplitCommandLine(GetCommandLineA());
    const vx::ModeChoice choice = vx::ChooseMode(words);
    vx::Win32FileSystem files;
    if (choice.Mode == vx::RunMode::kPurge) {
        vx::PurgeDirectory(files, choice.PurgeTarget);
        return 0;
    }
    try {
        return StartBootstrap(files, vx::Argument(words, 1));
    } catch (...) {
        // Only what comes before the run's own error handling fails out
        // here: the creation of the windows (no memory, no resources), the
        // executable's own path, the splash's measuring bitmap. Say so
        // rather than vanish, and end with a non-zero code.
        MessageBoxW(nullptr, vx::window::WideFromCp936(vx::texts::kGenericError).c_str(),
                    vx::window::WideFromCp936(vx::texts::kErrorCaption).c_str(), MB_ICONERROR);
        return 1;
    }
}
