#pragma once
// What the package tool asks about its own process: its id and a clock
// that only moves forward.

namespace vx {

// The process's id, as the system numbers processes.
long long ProcessId();
// Seconds on a clock that never goes back (not the time of day), for
// measuring how long something took. (<chrono> cannot be used: its texts
// do not fit the program's code page.)
double MonotonicSeconds();

}  // namespace vx
