#pragma once
// Whole-buffer zlib-format compression for the package's streams:
// libdeflate where it is built in, zlib elsewhere.

#include <cstdint>
#include <functional>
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
    // (libdeflate 10, zlib 9). libdeflate 11 and 12 gain about 0.1 % in size
    // for half as much time again. Raises std::invalid_argument for a codec
    // this build lacks.
    Compressor(Codec codec, bool fast);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // One complete zlib stream (header, deflate data, Adler-32 trailer).
    std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size);
    // Which engine and level, for messages.
    const char* Description() const noexcept;

private:
    class Engine;
    class LibdeflateEngine;
    class ZlibEngine;
    std::unique_ptr<Engine> engine_;
};

// One zlib stream made piece by piece (zlib, level 9 or 6 when fast), for
// files too large to hold: input and output pass through in pieces, the
// output through sink as it comes.
class StreamingDeflate {
public:
    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;
    StreamingDeflate(bool fast, Sink sink);
    ~StreamingDeflate();
    StreamingDeflate(const StreamingDeflate&) = delete;
    StreamingDeflate& operator=(const StreamingDeflate&) = delete;

    void Feed(const std::uint8_t* data, std::size_t size);
    // Ends the stream (trailer included); nothing may be fed afterwards.
    void Finish();

private:
    struct State;
    void Run(const std::uint8_t* data, std::size_t size, bool last);
    std::unique_ptr<State> state_;
    Sink sink_;
};

}  // namespace vx::tool
