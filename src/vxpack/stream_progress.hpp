#pragma once
// What vxpack does around each read of an entry's stream: it stops the
// stream once a signal has arrived, and advances the progress bar, where
// there is one, by the bytes read.

#include <cstdint>

#include "package/entry_stream.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/progress_bar.hpp"

namespace vx::tool {

class StreamProgress final : public EntryStreamHooks {
public:
    explicit StreamProgress(ProgressBar* bar) : bar_(bar) {}
    void AfterRead(std::int32_t n) override {
        ThrowIfInterrupted();
        if (bar_) bar_->Advance(static_cast<std::uint64_t>(n));
    }

private:
    ProgressBar* bar_;
};

}  // namespace vx::tool
