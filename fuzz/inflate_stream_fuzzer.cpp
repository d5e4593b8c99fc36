// InflateStream alone, fed in pieces of the sizes the input chooses, with
// an allocator that may run dry at a chosen block. Checked after every
// input: every byte handed out is in the order zlib itself gives them, the
// checksum of a success is the Adler-32 of exactly those bytes, the call
// never spins without progress, a failure leaves the checksum alone, and
// every block taken is returned.
//
// Input layout (fuzz/make-corpus writes the same):
//   byte 0          the allocation that fails (1 the first, ...; 0 none)
//   byte 1          k, then k bytes of read sizes, used in turn
//   the rest        the compressed stream
// A size byte s gives 16384 for 0, s for 1 to 127, else (s - 127) * 128.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "package/inflate_stream.hpp"

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "inflate_stream_fuzzer: %s\n", what.c_str());
    std::abort();
}

class CountingAllocator final : public vx::BlockAllocator {
public:
    explicit CountingAllocator(unsigned failAt) : failAt_(failAt) {}
    void* Allocate(std::size_t size) noexcept override {
        if (++taken_ == failAt_) return nullptr;
        ++live_;
        return vx::GeneralAllocator().Allocate(size);
    }
    void Release(void* block) noexcept override {
        if (block == nullptr) return;
        --live_;
        vx::GeneralAllocator().Release(block);
    }
    bool RanDry() const { return failAt_ != 0 && taken_ >= failAt_; }
    long Live() const { return live_; }

private:
    unsigned failAt_;
    unsigned taken_ = 0;
    long live_ = 0;
};

// What zlib makes of the whole input in one go, as the reference.
// Expanded bytes beyond this are not followed: a few KiB of input can
// expand a thousandfold, and the checks gain nothing from more.
constexpr std::size_t kOutputCap = 1 << 20;

struct Reference {
    int Result;                  // of the one inflate call
    bool InputLeft;              // bytes after the stream's end
    const std::uint8_t* Output;  // valid until the next input
    std::size_t OutputSize;
};

Reference InflateAtOnce(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> buffer(kOutputCap + 1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) Fault("inflateInit failed in the reference");
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    Reference reference{inflate(&stream, Z_FINISH), false, buffer.data(), stream.total_out};
    reference.InputLeft = stream.avail_in != 0;
    inflateEnd(&stream);
    return reference;
}

struct OutputCapReached {};

std::int32_t ReadSize(std::uint8_t s) {
    if (s == 0) return vx::kReadChunkSize;
    if (s < 128) return s;
    return (s - 127) * 128;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const unsigned failAt = bytes[0];
    const std::size_t sizeCount = std::min<std::size_t>(bytes[1], size - 2);
    const std::uint8_t* sizes = bytes + 2;
    const std::uint8_t* stream = sizes + sizeCount;
    const std::size_t streamSize = size - 2 - sizeCount;

    std::size_t fed = 0;
    std::size_t reads = 0;
    std::vector<std::uint8_t> written;
    std::size_t writes = 0;
    const auto read = [&](std::uint8_t* buffer, std::int32_t capacity) -> std::int32_t {
        if (capacity != vx::kReadChunkSize) Fault("the reader was asked for " + std::to_string(capacity) + " bytes");
        const std::int32_t wanted = sizeCount == 0 ? capacity : ReadSize(sizes[reads % sizeCount]);
        ++reads;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(wanted), streamSize - fed);
        std::memcpy(buffer, stream + fed, n);
        fed += n;
        return static_cast<std::int32_t>(n);
    };
    const auto write = [&](const std::uint8_t* buffer, std::int32_t count) {
        if (count < 0 || count > vx::kReadChunkSize) Fault("the writer got " + std::to_string(count) + " bytes");
        ++writes;
        // Every pass that asked no new input must have used some of the
        // pending input or handed out bytes: passes are bounded by both.
        if (writes > reads + fed + written.size() + 1) Fault("InflateStream spins without progress");
        if (written.size() + static_cast<std::size_t>(count) > kOutputCap) throw OutputCapReached{};
        written.insert(written.end(), buffer, buffer + count);
    };

    CountingAllocator allocator(failAt);
    constexpr std::uint32_t kUntouched = 0xDEADBEEF;
    std::uint32_t checksum = kUntouched;
    bool result = false;
    bool outOfMemory = false;
    bool capReached = false;
    try {
        result = vx::InflateStream(read, write, checksum, allocator);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const OutputCapReached&) {
        capReached = true;  // a failure of the write callback, passed through
    }
    if (allocator.Live() != 0) Fault("blocks were not returned: " + std::to_string(allocator.Live()));
    if (capReached) {
        if (checksum != kUntouched) Fault("the checksum was set on the way out of a writer's failure");
        return 0;
    }
    if (outOfMemory) {
        if (!allocator.RanDry()) Fault("out of memory without an exhausted allocator");
        if (checksum != kUntouched) Fault("the checksum was set on the way out of an out-of-memory failure");
        return 0;
    }
    if (allocator.RanDry() && result) {
        // The only allocation allowed to fail quietly is one zlib asked
        // for and then did without; there is none in the inflater.
        Fault("an allocation failed and the call still succeeded");
    }

    const std::uint32_t adlerWritten = static_cast<std::uint32_t>(
        adler32(1, written.data(), static_cast<uInt>(written.size())));
    if (result && checksum != adlerWritten) Fault("the checksum is not the Adler-32 of the bytes handed out");
    if (!result && checksum != kUntouched && checksum != adlerWritten)
        Fault("a failure left a checksum that is neither the old one nor the written bytes'");

    if (allocator.RanDry()) return 0;
    const Reference reference = InflateAtOnce(stream, streamSize);
    if (reference.OutputSize > kOutputCap) return 0;  // InflateStream stopped at the cap first
    if (written.size() > reference.OutputSize || !std::equal(written.begin(), written.end(), reference.Output))
        Fault("the bytes handed out are not what zlib makes of the stream");
    if (streamSize == 0) {
        if (!result || writes != 0 || checksum != 1) Fault("an empty input is not an empty success");
    } else if (reference.Result == Z_STREAM_END && !reference.InputLeft) {
        if (!result) Fault("a complete stream failed");
        if (written.size() != reference.OutputSize) Fault("a complete stream lost bytes");
    } else if (reference.Result == Z_STREAM_END) {
        if (result) Fault("input after the stream's end was taken as success");
    } else if (reference.Result == Z_BUF_ERROR) {
        if (!result) Fault("a stream cut short did not end as the input ran out");
    } else if (result) {
        Fault("a damaged stream succeeded (zlib says " + std::to_string(reference.Result) + ")");
    }
    return 0;
}
