#pragma once
// The extraction loop's view of the progress window during an install
// run: the gauge follows the compressed bytes read, and every chunk is
// paced, so that even a small package's run can be watched.

#include <cstdint>

#include "bootstrap/busy_delay.hpp"
#include "bootstrap/seams.hpp"
#include "package/extraction.hpp"
#include "package/facts.hpp"

namespace vx {

class PacedGaugeHost final : public ExtractionHost {
public:
    PacedGaugeHost(BootstrapWindows& windows, Clock& clock) : windows_(windows), clock_(clock) {}

    void DispatchMessages() override { windows_.DispatchMessages(); }
    void SetProgressMaximum(std::int32_t total) override { windows_.SetGaugeMaximum(total); }
    void BeforeRead() override { windows_.DispatchMessages(); }
    // The gauge moves at once; the window is brought up to date after the
    // wait, so what the chunk changed stays on screen for the whole wait.
    void AfterRead(std::int32_t n) override {
        windows_.AdvanceGauge(n);
        BusyDelay(clock_, kChunkPacingMilliseconds);
        windows_.UpdateGauge();
    }

private:
    BootstrapWindows& windows_;
    Clock& clock_;
};

}  // namespace vx
