#pragma once
// A file read through from where it stands to its end, a piece at a time,
// stopping with Interrupted once a signal has arrived.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "file/file.hpp"
#include "vxpack/interrupt.hpp"

namespace vx::tool {

// Hands each piece of at most pieceSize bytes to use(bytes, count).
template <class Use>
void ReadInPieces(File& in, std::size_t pieceSize, Use&& use) {
    std::vector<std::uint8_t> buffer(pieceSize);
    for (;;) {
        ThrowIfInterrupted();
        const std::size_t n = in.ReadSome(buffer.data(), buffer.size());
        if (n == 0) return;
        use(buffer.data(), n);
    }
}

}  // namespace vx::tool
