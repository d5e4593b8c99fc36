#include "bootstrap/second_stage_run.hpp"

#include <algorithm>

namespace vx {

bool KeepsTheWorkGoing(const RunningProcess& process) {
    switch (process.Program) {
    case ProgramPlace::Inside:
        // The user's own programs may start a copy of the extracted
        // program (its folder lets them read and run it); only one at our
        // level is the work's, such as the system's service relaunching it
        // elevated.
        return process.InTree || process.AsHighAsThisOne;
    case ProgramPlace::Outside:
        return false;
    case ProgramPlace::Unknown:
        break;
    }
    return process.InTree;
}

LaunchOutcome RunSecondStage(ProcessLauncher& launcher, Clock& clock, const std::string& program,
                            const std::string& commandLine, std::uint16_t showState, const std::string& directory) {
    // An on-access scanner opens a program that was just written and holds
    // it while it looks; the start fails meanwhile. The pauses grow, so a
    // short hold costs little and a long one few attempts; the last attempt
    // is made at the limit, never after it.
    const std::uint32_t began = clock.TickCount();
    std::uint32_t pause = kFirstStartRetryPause;
    StartOutcome outcome = launcher.Start(program, commandLine, showState, directory);
    while (outcome == StartOutcome::ProgramHeld) {
        const std::uint32_t elapsed = clock.TickCount() - began;
        if (elapsed >= kStartRetryLimit) break;
        launcher.Pause(std::min(pause, kStartRetryLimit - elapsed));
        pause = std::min(pause * 2, kLongestStartRetryPause);
        outcome = launcher.Start(program, commandLine, showState, directory);
    }
    if (outcome != StartOutcome::Started) return LaunchOutcome::NotStarted;

    launcher.WaitForStarted();
    // Installers that relaunch themselves end the first process long before
    // the work is done. Nothing here ends or changes another process: it
    // only waits, without limit, as for the second stage itself.
    for (;;) {
        const std::vector<RunningProcess> running = launcher.RunningProcesses();
        if (std::none_of(running.begin(), running.end(), KeepsTheWorkGoing)) break;
        launcher.Pause(kWorkPollInterval);
    }
    return LaunchOutcome::Ended;
}

}  // namespace vx
