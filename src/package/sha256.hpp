#pragma once
// SHA-256 (FIPS 180-4), small rather than fast: the seal binds the package
// files to Setup.exe with it. vxpack and the tests hash with this code on
// every platform; Setup.exe asks the system's provider instead, so the
// end-to-end runs hold the two against each other.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vx {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256() noexcept;
    void Update(const void* data, std::size_t count) noexcept;
    // The digest of everything given; the object is spent afterwards.
    Sha256Digest Finish() noexcept;

private:
    void Compress() noexcept;
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace vx
