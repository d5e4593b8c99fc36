// The gauge's percentage text and the split of its bar: one table, built
// in the host tree and in both Windows trees, so the x87 arithmetic of the
// i686 build is held to the same figures.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "ui/gauge_text.hpp"

namespace vx::ui {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TextCase {
    std::int32_t MinValue, MaxValue, Progress;
    const char* Text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.Progress << " of " << c.MinValue << ".." << c.MaxValue;
}

const TextCase kTextCases[] = {
    {0, 100, 25, "25 %"},
    {0, 3, 2, "66 %"},     // truncated, not rounded
    {0, 100, 53, "52 %"},  // 0.53 rounded to 64 bits, times 100, lies below 53
    {0, 100, 59, "58 %"},
    {0, 100, 50, "50 %"},
    {0, 100, 0, "0 %"},
    {0, 100, 100, "100 %"},
    {-100, 100, 0, "50 %"},
    {7, 7, 7, "error"},       // empty range
    {kMin, kMax, 0, "50 %"},  // a range wider than 32 bits
    {kMin, kMax, kMax, "100 %"},
};

class GaugeTextOf : public ::testing::TestWithParam<TextCase> {};

TEST_P(GaugeTextOf, TruncatedPercentageInExtendedPrecision) {
    const TextCase& c = GetParam();
    EXPECT_EQ(GaugeText(c.MinValue, c.MaxValue, c.Progress), c.Text);
}

INSTANTIATE_TEST_SUITE_P(States, GaugeTextOf, ::testing::ValuesIn(kTextCases));

struct SplitCase {
    int Width;
    std::int32_t MinValue, MaxValue, Progress;
    int Split;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.Progress << " of " << c.MinValue << ".." << c.MaxValue << " in " << c.Width;
}

const SplitCase kSplitCases[] = {
    {235, 0, 100, 25, 58},  // 58.75
    {235, 0, 100, 0, 0},
    {235, 0, 100, 100, 235},
    {235, 0, 3, 2, 156},  // 156.67
    {235, 5, 5, 5, 0},    // empty range
    {235, kMin, kMax, kMax, 235},
    {235, kMin, kMax, kMin, 0},
};

class GaugeSplitOf : public ::testing::TestWithParam<SplitCase> {};

TEST_P(GaugeSplitOf, WidthTimesFractionTruncated) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(GaugeSplit(c.Width, c.MinValue, c.MaxValue, c.Progress), c.Split);
}

INSTANTIATE_TEST_SUITE_P(States, GaugeSplitOf, ::testing::ValuesIn(kSplitCases));

}  // namespace
}  // namespace vx::ui
