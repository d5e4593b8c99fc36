// The gauge's percentage text and the split of its bar.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ui/lu_gauge.hpp"

namespace {

using vx::ui::GaugeSplit;
using vx::ui::GaugeText;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TextCase {
    std::int32_t MinValue, MaxValue, Progress;
    const char* Text;
};

// The text is (Progress - MinValue) / (MaxValue - MinValue) times 100, truncated: 2 of 0..3 gives
// 66.67, shown as "66 %". An empty range gives "error". kMin..kMax spans 2^32 - 1, which int32
// cannot hold, yet Progress 0 still gives "50 %".
TEST(GaugeText, TruncatedPercentageInExtendedPrecision) {
    const TextCase cases[] = {
        {0, 100, 25, "25 %"},
        {0, 3, 2, "66 %"},      // truncated, not rounded
        {0, 100, 53, "52 %"},   // 0.53 rounded to 64 bits, times 100, lies below 53
        {0, 100, 59, "58 %"},
        {0, 100, 50, "50 %"},
        {0, 100, 0, "0 %"},
        {0, 100, 100, "100 %"},
        {-100, 100, 0, "50 %"},
        {7, 7, 7, "error"},    // empty range
        {kMin, kMax, 0, "50 %"},  // a range wider than 32 bits
        {kMin, kMax, kMax, "100 %"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(GaugeText(c.MinValue, c.MaxValue, c.Progress), c.Text)
            << c.Progress << " of " << c.MinValue << ".." << c.MaxValue;
    }
}

struct SplitCase {
    int Width;
    std::int32_t MinValue, MaxValue, Progress;
    int Split;
};

// The split is Width times the same fraction, truncated: 235 * 25 / 100 = 58.75 gives 58. An empty
// range gives 0, and the full 32-bit range still reaches 0 and 235 at its ends.
TEST(GaugeSplit, WidthTimesFractionTruncated) {
    const SplitCase cases[] = {
        {235, 0, 100, 25, 58},  // 58.75
        {235, 0, 100, 0, 0},
        {235, 0, 100, 100, 235},
        {235, 0, 3, 2, 156},    // 156.67
        {235, 5, 5, 5, 0},      // empty range
        {235, kMin, kMax, kMax, 235},
        {235, kMin, kMax, kMin, 0},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(GaugeSplit(c.Width, c.MinValue, c.MaxValue, c.Progress), c.Split)
            << c.Progress << " of " << c.MinValue << ".." << c.MaxValue << " in " << c.Width;
    }
}

}  // namespace
