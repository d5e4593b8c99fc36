#include <gtest/gtest.h>

#include "bootstrap/busy_delay.hpp"
#include "fakes.hpp"

namespace vx::testing {
namespace {

struct DelayCase {
    std::uint32_t Start;
    std::int32_t Milliseconds;
};

class BusyDelayTest : public ::testing::TestWithParam<DelayCase> {};

// The fake counter advances one millisecond per reading, so the reading at
// which the wait stops tells exactly how long it waited.
TEST_P(BusyDelayTest, WaitsExactlyTheCountAcrossTheWrap) {
    FakeClock clock(GetParam().Start);
    BusyDelay(clock, GetParam().Milliseconds);
    const std::uint32_t waited = clock.Now() - 1 - GetParam().Start;
    EXPECT_EQ(waited, static_cast<std::uint32_t>(std::max(GetParam().Milliseconds, 0)));
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyDelayTest,
                         ::testing::Values(DelayCase{0, 2000}, DelayCase{0, 50},
                                           DelayCase{0x7FFFFFFFu - 10, 2000},
                                           DelayCase{0xFFFFFFFFu - 10, 2000},
                                           DelayCase{0xFFFFFFFFu, 50}, DelayCase{1234, 0},
                                           DelayCase{1234, -5}));

TEST(BusyDelay, ZeroOrLessReadsTheCounterOnce) {
    FakeClock clock(100);
    BusyDelay(clock, 0);
    BusyDelay(clock, -1);
    EXPECT_EQ(clock.Reads, 2);
}

}  // namespace
}  // namespace vx::testing
