// The extraction loop's pacing during an install run: the gauge moves, the
// run waits its 50 ms, then the window is brought up to date.
#include <gtest/gtest.h>

#include "bootstrap/paced_extraction.hpp"
#include "fakes.hpp"

namespace vx::testing {
namespace {

// Notes the tick counter when the gauge moves and when it is updated.
class TimedWindows : public FakeWindows {
public:
    TimedWindows(EventLog& log, FakeClock& clock) : FakeWindows(log), clock_(clock) {}
    void AdvanceGauge(std::int32_t n) override {
        FakeWindows::AdvanceGauge(n);
        advancedAt = clock_.Now();
    }
    void UpdateGauge() override {
        FakeWindows::UpdateGauge();
        updatedAt = clock_.Now();
    }
    std::uint32_t advancedAt = 0;
    std::uint32_t updatedAt = 0;

private:
    FakeClock& clock_;
};

class PacedGaugeHostTest : public ::testing::TestWithParam<std::int32_t> {};

// The fake counter moves one millisecond per reading: the wait reads it
// once to start and stops at the reading 50 past that, 51 readings in all.
TEST_P(PacedGaugeHostTest, ChunkAdvancesThenWaitsFiftyMillisecondsThenUpdates) {
    EventLog log;
    FakeClock clock(1000);
    TimedWindows windows(log, clock);
    PacedGaugeHost host(windows, clock);
    host.AfterRead(GetParam());
    EXPECT_EQ(windows.GaugeCalls,
              (std::vector<std::string>{"advance " + std::to_string(GetParam()), "update"}));
    EXPECT_EQ(windows.updatedAt - windows.advancedAt, 51u);
    EXPECT_EQ(clock.Slept, 0u) << "a busy wait, not a sleep";
}

// An entry's final call reads nothing and still waits.
INSTANTIATE_TEST_SUITE_P(Chunks, PacedGaugeHostTest, ::testing::Values(16384, 1, 0));

TEST(PacedGaugeHost, MessagesAndMaximumGoStraightToTheWindows) {
    EventLog log;
    FakeClock clock;
    FakeWindows windows(log);
    PacedGaugeHost host(windows, clock);
    host.DispatchMessages();
    host.BeforeRead();
    host.SetProgressMaximum(123456);
    EXPECT_EQ(windows.GaugeCalls, (std::vector<std::string>{"dispatch", "dispatch", "maximum 123456"}));
    EXPECT_EQ(clock.Reads, 0) << "no wait";
}

}  // namespace
}  // namespace vx::testing
