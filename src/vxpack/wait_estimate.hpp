#pragma once
// How long the end user watches the progress window, by the bootstrapper's
// pacing (package/facts.hpp): a wait after every read of an entry's
// stream, its last, empty read included, then the pause of the full gauge.

#include <cstdint>
#include <string>

namespace vx::tool {

class EndUserWait {
public:
    // One more entry whose stream is compressedSize bytes.
    void Add(std::int32_t compressedSize);
    std::uint64_t Milliseconds() const noexcept;

private:
    std::uint64_t reads_ = 0;
};

// "about 6.5 minutes", "about 12 seconds", "about 1.2 hours".
std::string WaitText(std::uint64_t milliseconds);

// The summary's sentence: "the end user waits about 2 seconds at the
// progress window (50 ms per 16 KiB read)".
std::string WaitSentence(std::uint64_t milliseconds);

}  // namespace vx::tool
