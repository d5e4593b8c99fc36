#pragma once
// How long the end user watches the progress window. The bootstrapper
// paces its expansion: every read of an entry's stream (at most 16 KiB)
// is followed by a 50 ms wait, and so is the entry's last, empty read;
// the full gauge then stays for two seconds.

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

}  // namespace vx::tool
