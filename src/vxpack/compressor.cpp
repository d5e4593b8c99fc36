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

#ifdef VX_HAVE_LIBDEFLATE

struct Compressor::Engine {
    struct Free {
        void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
    };
    std::unique_ptr<libdeflate_compressor, Free> compressor;
    const char* description;
};

Compressor::Compressor(bool fast) : engine_(std::make_unique<Engine>()) {
    engine_->compressor.reset(libdeflate_alloc_compressor(fast ? 6 : 12));
    if (!engine_->compressor) throw std::bad_alloc();
    engine_->description = fast ? "libdeflate level 6" : "libdeflate level 12";
}

std::vector<std::uint8_t> Compressor::compress(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(engine_->compressor.get(), size));
    const std::size_t written = libdeflate_zlib_compress(engine_->compressor.get(), data, size, out.data(), out.size());
    if (written == 0) throw std::runtime_error("compression failed");
    out.resize(written);
    return out;
}

std::uint32_t Adler32Of(const std::uint8_t* data, std::size_t size) { return libdeflate_adler32(1, data, size); }

#else

struct Compressor::Engine {
    int level;
    const char* description;
};

Compressor::Compressor(bool fast) : engine_(std::make_unique<Engine>()) {
    engine_->level = fast ? 6 : 9;
    engine_->description = fast ? "zlib level 6" : "zlib level 9";
}

std::vector<std::uint8_t> Compressor::compress(const std::uint8_t* data, std::size_t size) {
    if (size > std::numeric_limits<uLong>::max() / 2) throw std::length_error("file too large to compress");
    uLongf length = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> out(length);
    const int result = compress2(out.data(), &length, data, static_cast<uLong>(size), engine_->level);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK) throw std::runtime_error("compression failed");
    out.resize(length);
    return out;
}

std::uint32_t Adler32Of(const std::uint8_t* data, std::size_t size) {
    uLong sum = adler32(0, nullptr, 0);
    // adler32 takes a uInt count.
    while (size > 0) {
        const auto piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        sum = adler32(sum, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(sum);
}

#endif

Compressor::~Compressor() = default;

const char* Compressor::description() const noexcept { return engine_->description; }

}  // namespace vx::tool
