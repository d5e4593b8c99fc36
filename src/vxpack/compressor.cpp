/*
 * Compresses whole buffers into zlib-format streams through one of two engines picked at
 * construction: libdeflate when the build defines VX_HAVE_LIBDEFLATE, zlib otherwise. It also
 * streams large inputs through zlib's deflate in pieces. Compressor holds its engine behind the
 * abstract Engine interface and forwards Compress and Description to it. StreamingDeflate keeps a
 * z_stream and a reused output buffer in State. Feed may be called any number of times, then
 * Finish once, and each call hands the bytes produced to the sink.
 */
#include "vxpack/compressor.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#ifdef VX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace vx::tool {

class Compressor::Engine {
public:
    virtual ~Engine() = default;
    virtual std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size) = 0;
    virtual const char* Description() const noexcept = 0;
};

// fast picks level 6, else level 9; Description tells the two apart by level_.
class Compressor::ZlibEngine final : public Engine {
public:
    explicit ZlibEngine(bool fast) : level_(fast ? 6 : 9) {}
    std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size) override {
        // compressBound returns a little more than size, and uLong may be 32 bits; halving the
        // limit keeps both size and its bound within uLong before the casts below.
        if (size > std::numeric_limits<uLong>::max() / 2) throw std::length_error("file too large to compress");
        // length goes in as the buffer's room and comes back from compress2 as the bytes written,
        // which the resize below trims to.
        uLongf length = compressBound(static_cast<uLong>(size));
        std::vector<std::uint8_t> out(length);
        const int result = compress2(out.data(), &length, data, static_cast<uLong>(size), level_);
        // A memory failure surfaces as bad_alloc; any other non-OK result surfaces as
        // runtime_error.
        if (result == Z_MEM_ERROR) throw std::bad_alloc();
        if (result != Z_OK) throw std::runtime_error("compression failed");
        out.resize(length);
        return out;
    }
    const char* Description() const noexcept override { return level_ == 9 ? "zlib level 9" : "zlib level 6"; }

private:
    int level_;
};

#ifdef VX_HAVE_LIBDEFLATE

class Compressor::LibdeflateEngine final : public Engine {
public:
    // level_ is declared before compressor_, so it is set before the allocation reads it; swapping
    // the two fields would hand libdeflate an unset level.
    explicit LibdeflateEngine(bool fast) : level_(fast ? 6 : 10), compressor_(libdeflate_alloc_compressor(level_)) {
        if (!compressor_) throw std::bad_alloc();
    }
    std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t size) override {
        // The bound is the worst case for this input size, so a zero return below is a failure,
        // not an output that did not fit.
        std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor_.get(), size));
        const std::size_t written = libdeflate_zlib_compress(compressor_.get(), data, size, out.data(), out.size());
        if (written == 0) throw std::runtime_error("compression failed");
        out.resize(written);
        return out;
    }
    const char* Description() const noexcept override {
        return level_ == 10 ? "libdeflate level 10" : "libdeflate level 6";
    }

private:
    // Lets unique_ptr release the compressor through libdeflate's own free function.
    struct Free {
        void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
    };
    int level_;
    std::unique_ptr<libdeflate_compressor, Free> compressor_;
};

bool LibdeflateAvailable() noexcept { return true; }

#else

// Without libdeflate the nested class is only defined empty; the Compressor constructor raises
// invalid_argument rather than create it.
class Compressor::LibdeflateEngine {};

bool LibdeflateAvailable() noexcept { return false; }

#endif

struct StreamingDeflate::State {
    z_stream stream{};
    // One output buffer of 1 << 20 = 1,048,576 bytes, reused by every deflate call of the stream.
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(1 << 20);
};

StreamingDeflate::StreamingDeflate(bool fast, Sink sink) : state_(std::make_unique<State>()), sink_(std::move(sink)) {
    const int result = deflateInit(&state_->stream, fast ? 6 : 9);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK) throw std::runtime_error("compression failed to start");
}

// deflateEnd frees zlib's state whether or not Finish was called.
StreamingDeflate::~StreamingDeflate() { deflateEnd(&state_->stream); }

void StreamingDeflate::Feed(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {  // avail_in is a uInt
        // Pieces of at most 1 << 30 bytes keep the cast to uInt in Run from cutting the size. For
        // example, 3 GiB is fed as three calls of 1 GiB each.
        const auto piece = std::min<std::size_t>(size, 1u << 30);
        Run(data, piece, false);
        data += piece;
        size -= piece;
    }
}

// Null data of size zero: only what zlib still holds is flushed, with Z_FINISH, ending the stream.
void StreamingDeflate::Finish() { Run(nullptr, 0, true); }

void StreamingDeflate::Run(const std::uint8_t* data, std::size_t size, bool last) {
    z_stream& stream = state_->stream;
    // deflate only reads the input; the const_cast is needed because next_in is not const.
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    // Each pass offers the whole buffer again, so the sink must take the bytes before the next
    // pass overwrites them.
    for (;;) {
        stream.next_out = state_->out.data();
        stream.avail_out = static_cast<uInt>(state_->out.size());
        const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) throw std::runtime_error("compression failed");
        const std::size_t produced = state_->out.size() - stream.avail_out;
        if (produced > 0) sink_(state_->out.data(), produced);
        // Without finishing, a buffer left with room means deflate took all input and has nothing
        // pending; a full buffer may hide more output, so the loop runs again. When finishing, the
        // loop runs until Z_STREAM_END, when the trailer is out.
        if (last ? result == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out != 0)) return;
    }
}

Codec DefaultCodec() noexcept { return LibdeflateAvailable() ? Codec::Libdeflate : Codec::Zlib; }

// Zlib returns at once. Any other codec needs libdeflate built in, else invalid_argument is
// raised.
Compressor::Compressor(Codec codec, bool fast) {
    if (codec == Codec::Zlib) {
        engine_ = std::make_unique<ZlibEngine>(fast);
        return;
    }
#ifdef VX_HAVE_LIBDEFLATE
    engine_ = std::make_unique<LibdeflateEngine>(fast);
#else
    throw std::invalid_argument("this build has no libdeflate");
#endif
}

Compressor::~Compressor() = default;

std::vector<std::uint8_t> Compressor::Compress(const std::uint8_t* data, std::size_t size) {
    return engine_->Compress(data, size);
}

const char* Compressor::Description() const noexcept { return engine_->Description(); }

}  // namespace vx::tool
