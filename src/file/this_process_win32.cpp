#include <windows.h>

#include "file/this_process.hpp"

namespace vx {

long long ProcessId() { return ::GetCurrentProcessId(); }

double MonotonicSeconds() { return static_cast<double>(::GetTickCount64()) / 1000.0; }

}  // namespace vx
