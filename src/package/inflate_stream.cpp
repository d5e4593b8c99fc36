#include "package/inflate_stream.hpp"

#include <zlib.h>

#include <limits>
#include <memory>
#include <new>

#include "base/callback_boundary.hpp"
#include "package/adler32.hpp"

namespace vx {
namespace {

class OperatorNewAllocator final : public BlockAllocator {
public:
    void* Allocate(std::size_t size) noexcept override { return ::operator new(size, std::nothrow); }
    void Release(void* block) noexcept override { ::operator delete(block); }
};

// zlib's hooks: its memory comes from the same allocator as the buffers.
// zlib is C: a failure is a null block, never an exception through it.
voidpf AllocateHook(voidpf opaque, uInt items, uInt size) noexcept {
    return CallbackBoundary(
        [&]() -> voidpf {
            if (size != 0 && items > std::numeric_limits<std::size_t>::max() / size) return Z_NULL;
            return static_cast<BlockAllocator*>(opaque)->Allocate(static_cast<std::size_t>(items) * size);
        },
        []() -> voidpf { return Z_NULL; });
}

void ReleaseHook(voidpf opaque, voidpf block) noexcept {
    CallbackBoundary([&] { static_cast<BlockAllocator*>(opaque)->Release(block); }, [] {});
}

struct BufferRelease {
    BlockAllocator* Allocator;
    void operator()(std::uint8_t* block) const noexcept { Allocator->Release(block); }
};
using Buffer = std::unique_ptr<std::uint8_t[], BufferRelease>;

Buffer TakeBuffer(BlockAllocator& allocator) {
    void* block = allocator.Allocate(kReadChunkSize);
    if (block == nullptr) throw std::bad_alloc();
    return Buffer(static_cast<std::uint8_t*>(block), BufferRelease{&allocator});
}

// Ends the zlib stream when the call leaves early (a failure, a throwing
// callback); the regular ending calls end() and looks at its result.
class StreamEnding {
public:
    explicit StreamEnding(z_stream& stream) noexcept : stream_(&stream) {}
    StreamEnding(const StreamEnding&) = delete;
    StreamEnding& operator=(const StreamEnding&) = delete;
    ~StreamEnding() {
        if (stream_ != nullptr) inflateEnd(stream_);
    }
    int end() noexcept {
        z_stream* stream = stream_;
        stream_ = nullptr;
        return inflateEnd(stream);
    }

private:
    z_stream* stream_;
};

}  // namespace

BlockAllocator& GeneralAllocator() {
    static OperatorNewAllocator allocator;
    return allocator;
}

bool InflateStream(const InflateReader& read, const InflateWriter& write, std::uint32_t& checksum,
                   BlockAllocator& allocator) {
    // Declared in this order so that the output buffer is returned first.
    const Buffer input = TakeBuffer(allocator);
    const Buffer output = TakeBuffer(allocator);

    z_stream stream{};
    stream.zalloc = AllocateHook;
    stream.zfree = ReleaseHook;
    stream.opaque = &allocator;
    std::uint32_t running = 1;  // the Adler-32 of no data

    const int initResult = inflateInit_(&stream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
    if (initResult == Z_MEM_ERROR) throw std::bad_alloc();
    if (initResult != Z_OK) return false;
    StreamEnding ending(stream);

    // True once the input has run out; false on a fault, before it has.
    const bool inputExhausted = [&] {
        bool streamEnded = false;
        for (;;) {  // one read per pass
            const std::int32_t got = read(input.get(), kReadChunkSize);
            if (got == 0) return true;
            // Input after the stream's end would make zlib report the end
            // again and again without taking it: the stream was not all
            // the input, so the call fails rather than spin.
            if (got < 0 || got > kReadChunkSize || streamEnded) return false;
            stream.next_in = input.get();
            stream.avail_in = static_cast<uInt>(got);
            // zlib leaves input untaken only when it has filled the output
            // buffer (or the stream has ended): expand until it is taken.
            do {
                stream.next_out = output.get();
                stream.avail_out = kReadChunkSize;
                stream.total_out = 0;
                switch (inflate(&stream, Z_PARTIAL_FLUSH)) {
                case Z_OK:
                    break;
                case Z_STREAM_END:
                    streamEnded = true;
                    break;
                case Z_MEM_ERROR:
                    throw std::bad_alloc();
                default:
                    return false;
                }
                const auto produced = static_cast<std::int32_t>(stream.total_out);
                write(output.get(), produced);
                running = Adler32Update(running, output.get(), static_cast<std::size_t>(produced));
                if (streamEnded && stream.avail_in != 0) return false;
            } while (stream.avail_in != 0);
        }
    }();

    if (inputExhausted) checksum = running;
    const int endResult = ending.end();
    if (endResult == Z_MEM_ERROR) throw std::bad_alloc();
    return inputExhausted && endResult == Z_OK;
}

}  // namespace vx
