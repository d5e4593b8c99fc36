/*
 * Answers the process questions with getpid, the /proc/self/exe link and the monotonic clock.
 */
#include <time.h>
#include <cstddef>
#include <unistd.h>

#include "file/this_process.hpp"

namespace vx {

long long ProcessId() { return ::getpid(); }

std::string ThisProgramPath() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // A length that fills the whole buffer may be a cut path, so it counts as unknown, like a
    // failed read.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

double MonotonicSeconds() {
    timespec at{};
    ::clock_gettime(CLOCK_MONOTONIC, &at);
    return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
}

}  // namespace vx
