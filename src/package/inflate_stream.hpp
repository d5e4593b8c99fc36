#pragma once
// Expands one zlib stream pulled through a read callback and pushed
// through a write callback, reporting the Adler-32 of what it handed out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "package/facts.hpp"

namespace vx {

// A callable the caller keeps alive for the call it is passed to: nothing
// is copied or allocated, one indirect call per use.
template <class Signature>
class CallbackRef;

template <class Result, class... Args>
class CallbackRef<Result(Args...)> {
public:
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, CallbackRef> &&
                 std::is_invocable_r_v<Result, Callable&, Args...>)
    CallbackRef(Callable&& callable) noexcept  // NOLINT: converts like a function parameter
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* object, Args... args) -> Result {
              return (*static_cast<std::remove_reference_t<Callable>*>(object))(std::forward<Args>(args)...);
          }) {}

    Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    Result (*call_)(void*, Args...);
};

// Places 0 to capacity bytes at the start of buffer and returns their
// number; 0 means the input is exhausted.
using InflateReader = CallbackRef<std::int32_t(std::uint8_t* buffer, std::int32_t capacity)>;
// Takes all count bytes (0 to kReadChunkSize; 0 too).
using InflateWriter = CallbackRef<void(const std::uint8_t* buffer, std::int32_t count)>;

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

// The stream is read and written in chunks of kReadChunkSize bytes, the
// unit of the bootstrapper's pacing.
//
// True when the input ran out (the read callback returned 0 with no input
// pending) and zlib ended without complaint; checksum is then the Adler-32
// of every byte written. False on a damaged stream, on input left after
// the stream's end, or on a read callback that breaks its contract;
// checksum is then left as it was. An exhausted allocator raises
// std::bad_alloc; a callback's failure passes through unchanged. The zlib
// state and both buffers are released on every path.
bool InflateStream(const InflateReader& read, const InflateWriter& write, std::uint32_t& checksum,
                   BlockAllocator& allocator = GeneralAllocator());

}  // namespace vx
