#pragma once
#include <cstdint>

#include "bootstrap/seams.hpp"

namespace vx {

// Waits the given milliseconds by reading the tick counter in a tight loop.
//
// Why a busy wait: the run has no message loop of its own to wait in.
// Queued window messages are dispatched only inside the extraction
// callbacks, between two chunks, and the windows are otherwise painted
// only when a step asks; a wait that pumped messages would run window code
// in the middle of a step. So the wait handles nothing: input waits in the
// queue and the windows stay as the last step painted them. Reading the
// counter through the Clock seam lets the tests drive the wait, the
// counter's wrap included.
//
// The difference is taken unsigned, so the wrap of the counter neither
// shortens nor lengthens the wait.
inline void BusyDelay(Clock& clock, std::int32_t milliseconds) {
    const std::uint32_t start = clock.TickCount();
    if (milliseconds <= 0) return;
    const auto wanted = static_cast<std::uint32_t>(milliseconds);
    while (static_cast<std::uint32_t>(clock.TickCount() - start) < wanted) {
    }
}

}  // namespace vx
