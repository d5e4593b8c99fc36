#pragma once
// What the package tool asks about its own process: its id, its program
// file and a clock that only moves forward.

#include <string>

namespace vx {

// The process's id, as the system numbers processes.
long long ProcessId();
// The full path of the running program file in UTF-8 (links resolved on
// POSIX); empty when the system cannot tell it.
std::string ThisProgramPath();
// Seconds on a clock that never goes back (not the time of day), for
// measuring how long something took. (<chrono> cannot be used: its texts
// do not fit the program's code page.)
double MonotonicSeconds();

}  // namespace vx
