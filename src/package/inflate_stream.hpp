#pragma once
// Expands one zlib stream pulled through a read callback and pushed
// through a write callback, reporting the Adler-32 of what it handed out.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vx {

// Places 0 to capacity bytes at the start of buffer and returns their
// number; 0 means the input is exhausted.
using InflateReader = std::function<std::int32_t(std::uint8_t* buffer, std::int32_t capacity)>;
// Takes all count bytes (0 to 16384; 0 too).
using InflateWriter = std::function<void(const std::uint8_t* buffer, std::int32_t count)>;

// Where InflateStream takes its two buffers and zlib its state from.
class BlockAllocator {
public:
    virtual ~BlockAllocator() = default;
    // A block of size bytes, or nullptr when none is left.
    virtual void* Allocate(std::size_t size) noexcept = 0;
    virtual void Release(void* block) noexcept = 0;
};

// The program's general allocator.
BlockAllocator& GeneralAllocator();

inline constexpr std::int32_t kInflateChunk = 16384;

// True when the input ran out (the read callback returned 0 with no input
// pending) and zlib ended without complaint; checksum is then the Adler-32
// of every byte written. False on a damaged stream, on input left after
// the stream's end, or on a read callback that breaks its contract;
// checksum is then left as it was. An exhausted allocator raises
// std::bad_alloc; a callback's failure passes through unchanged. The zlib
// state and both buffers are released on every path.
bool InflateStream(const InflateReader& read, const InflateWriter& write, std::uint32_t& checksum);
bool InflateStream(const InflateReader& read, const InflateWriter& write, std::uint32_t& checksum,
                   BlockAllocator& allocator);

}  // namespace vx
