#include <time.h>
#include <unistd.h>

#include "file/this_process.hpp"

namespace vx {

long long ProcessId() { return ::getpid(); }

double MonotonicSeconds() {
    timespec at{};
    ::clock_gettime(CLOCK_MONOTONIC, &at);
    return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
}

}  // namespace vx
