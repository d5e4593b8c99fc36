#pragma once
// SIGINT and SIGTERM only raise a flag; the work looks at it between two
// pieces and raises Interrupted, so that the ordinary clean-up on the way
// out (temporary files, a half-written file) runs as for any failure.

namespace vx::tool {

void InstallInterruptHandlers();
bool InterruptRequested() noexcept;
// Raises Interrupted once a signal has arrived.
void ThrowIfInterrupted();

}  // namespace vx::tool
