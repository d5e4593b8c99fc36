#pragma once
// Whole-buffer zlib-format compression for the package's streams:
// libdeflate where it is available, zlib level 9 elsewhere.

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::tool {

class Compressor {
public:
    // fast: a quicker level that still beats zlib's best for size.
    explicit Compressor(bool fast);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // One complete zlib stream (header, deflate data, Adler-32 trailer).
    std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size);
    // Which engine and level, for messages.
    const char* description() const noexcept;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// The Adler-32 of the bytes, starting from 1.
std::uint32_t Adler32Of(const std::uint8_t* data, std::size_t size);

}  // namespace vx::tool
