#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bootstrap/seams.hpp"

namespace vx {

// Starts the second stage and waits until its whole work is done: the
// started process, then every process that still keeps the work going
// (KeepsTheWorkGoing). A start refused because the program file is held
// is tried again with a growing pause, for at most kStartRetryLimit
// milliseconds, before it counts as a failed start.
LaunchOutcome RunSecondStage(ProcessLauncher& launcher, Clock& clock, const std::string& program,
                            const std::string& commandLine, std::uint16_t showState, const std::string& directory);

// Whether a process still running after the second stage has ended is
// part of its work: a process whose program lies in the working directory,
// when it is in the second stage's tree or runs at least at this process's
// level wherever it was started from (a copy relaunched for elevation
// through the system's service, a scheduled task, a child that left the
// tree), and a process of the tree whose program the system does not name.
// A process of the tree whose program lies elsewhere (the installed
// application started at the end, a browser) is not waited for, nor a
// copy that a program below our level started.
bool KeepsTheWorkGoing(const RunningProcess& process);

inline constexpr std::uint32_t kStartRetryLimit = 60000;
inline constexpr std::uint32_t kFirstStartRetryPause = 100;
inline constexpr std::uint32_t kLongestStartRetryPause = 2000;
inline constexpr std::uint32_t kWorkPollInterval = 250;

}  // namespace vx
