#pragma once
// Whole-buffer zlib-format compression for the package's streams:
// libdeflate where it is built in, zlib elsewhere.

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::tool {

enum class Codec { Libdeflate, Zlib };

// Whether this build has libdeflate.
bool LibdeflateAvailable() noexcept;
// libdeflate when available, else zlib.
Codec DefaultCodec() noexcept;

class Compressor {
public:
    // fast: a quicker level (libdeflate 6, zlib 6) instead of the best
    // (libdeflate 12, zlib 9). Raises std::invalid_argument for a codec
    // this build lacks.
    Compressor(Codec codec, bool fast);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // One complete zlib stream (header, deflate data, Adler-32 trailer).
    std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size);
    // Which engine and level, for messages.
    const char* description() const noexcept;

private:
    class Engine;
    class LibdeflateEngine;
    class ZlibEngine;
    std::unique_ptr<Engine> engine_;
};

// The Adler-32 of the bytes, starting from 1.
std::uint32_t Adler32Of(const std::uint8_t* data, std::size_t size);

}  // namespace vx::tool
