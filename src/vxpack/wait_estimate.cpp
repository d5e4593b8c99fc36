/*
 * Estimates how long the end user watches the progress window. EndUserWait counts reads across
 * entries, Milliseconds turns the count into a wait, and WaitText and WaitSentence phrase it for
 * the summary.
 */
#include "vxpack/wait_estimate.hpp"

#include <cstdio>

#include "package/facts.hpp"

namespace vx::tool {
namespace {

constexpr std::uint64_t kReadSize = kReadChunkSize;
constexpr std::uint64_t kWaitPerRead = kChunkPacingMilliseconds;
constexpr std::uint64_t kFullGaugeWait = kFullGaugePauseMilliseconds;
// WaitSentence divides the read size by 1024, so this keeps the KiB figure whole.
static_assert(kReadSize % 1024 == 0, "the summary gives the read in KiB");

}  // namespace

void EndUserWait::Add(std::int32_t compressedSize) {
    const std::uint64_t size = compressedSize < 0 ? 0 : static_cast<std::uint64_t>(compressedSize);
    // Each entry adds its full or partial reads plus one last, empty read. A negative size counts
    // as empty and adds 1. A stream 2.5 read sizes long adds 3 + 1 = 4.
    reads_ += (size + kReadSize - 1) / kReadSize + 1;
}

// The full-gauge pause is added once, even when no entry was added.
std::uint64_t EndUserWait::Milliseconds() const noexcept { return reads_ * kWaitPerRead + kFullGaugeWait; }

std::string WaitText(std::uint64_t milliseconds) {
    const double seconds = static_cast<double>(milliseconds) / 1000.0;
    char text[64];
    // The thresholds follow rounding. 59.4 s prints "about 59 seconds", while 59.5 s would round
    // to 60 and so prints "about 1.0 minutes". From 3570 s on, 3570 / 3600 = 0.99 prints "about
    // 1.0 hours".
    if (seconds < 59.5) {
        const auto whole = static_cast<unsigned long long>(seconds + 0.5);
        std::snprintf(text, sizeof text, "about %llu second%s", whole, whole == 1 ? "" : "s");
    } else if (seconds < 3570) {
        std::snprintf(text, sizeof text, "about %.1f minutes", seconds / 60.0);
    } else {
        std::snprintf(text, sizeof text, "about %.1f hours", seconds / 3600.0);
    }
    return text;
}

std::string WaitSentence(std::uint64_t milliseconds) {
    return "the end user waits " + WaitText(milliseconds) + " at the progress window (" + std::to_string(kWaitPerRead) +
           " ms per " + std::to_string(kReadSize / 1024) + " KiB read)";
}

}  // namespace vx::tool
