#include "vxpack/interrupt.hpp"

#include <atomic>
#include <csignal>

#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

// Lock-free, so that the handler may store it and worker threads read it.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) noexcept { gInterrupted.store(true, std::memory_order_relaxed); }

}  // namespace

void InstallInterruptHandlers() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

bool InterruptRequested() noexcept { return gInterrupted.load(std::memory_order_relaxed); }

void ThrowIfInterrupted() {
    if (InterruptRequested()) throw Interrupted();
}

}  // namespace vx::tool
