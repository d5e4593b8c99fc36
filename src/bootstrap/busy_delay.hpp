#pragma once
#include <cstdint>

#include "bootstrap/seams.hpp"

namespace vx {

// Waits the given milliseconds by reading the tick counter in a tight loop:
// no sleep, no message handling. The unsigned difference makes the wrap of
// the counter neither shorten nor lengthen the wait.
inline void BusyDelay(Clock& clock, std::int32_t milliseconds) {
    const std::uint32_t start = clock.tickCount();
    if (milliseconds <= 0) return;
    const auto wanted = static_cast<std::uint32_t>(milliseconds);
    while (static_cast<std::uint32_t>(clock.tickCount() - start) < wanted) {
    }
}

}  // namespace vx
