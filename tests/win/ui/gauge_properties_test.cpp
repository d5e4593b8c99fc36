// The gauge's property writers: comparison first, clamping, the range
// failures, and a repaint for every change and only for a change.

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <limits>
#include <string>

#include "test_support.hpp"
#include "ui/lu_gauge.hpp"
#include "window/errors.hpp"
#include "window/form.hpp"

namespace {

using vx::ui::TLuGauge;
using vx::window::EInvalidOperation;

// Counts the paints that reach it.
class CountingGauge : public TLuGauge {
public:
    using TLuGauge::TLuGauge;
    // Counts each call and then hands on to the base drawing, so the gauge still paints; the cases
    // compare paints with 0 or 1 to check that a writer repaints exactly once for a change.
    void Paint(vx::window::Canvas& canvas) override {
        ++paints;
        TLuGauge::Paint(canvas);
    }
    // Only Paint raises this, and each case builds a new gauge, so counts never carry over from
    // one case to the next.
    int paints = 0;
};

// The three range values read back after a write; for a failing write they must still be the
// defaults 0, 100 and 25, showing that nothing was stored.
struct State {
    std::int32_t MinValue, MaxValue, Progress;
};

// One writer call made on a new gauge; Repaints asks for exactly one paint, and Fails asks for an
// EInvalidOperation whose Lowest and Highest must equal lowest and highest.
struct WriterCase {
    const char* What;
    std::function<void(TLuGauge&)> write;
    State After;
    bool Repaints;
    bool Fails = false;
    std::int32_t lowest = 0, highest = 0;  // bounds carried by the failure
};

// The open end of the bounds a failure reports: SetMinValue(101) with MaxValue 100 must report
// -kIntMax..99, and SetMaxValue(-1) with MinValue 0 must report 1..kIntMax.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

TEST(GaugeWriters, FollowTheRangeRules) {
    // Every case starts from the defaults 0..100 with Progress 25, ShowText on, navy on white, so
    // each "unchanged" case writes that same value back, for example SetProgress(25) or
    // SetForeColor(kNavy).
    const WriterCase cases[] = {
        {"Progress within the range", [](TLuGauge& g) { g.SetProgress(40); }, {0, 100, 40}, true},
        {"Progress below MinValue stores MinValue", [](TLuGauge& g) { g.SetProgress(-5); }, {0, 100, 0}, true},
        {"Progress above MaxValue stores MaxValue", [](TLuGauge& g) { g.SetProgress(500); }, {0, 100, 100}, true},
        {"Progress unchanged", [](TLuGauge& g) { g.SetProgress(25); }, {0, 100, 25}, false},
        {"MinValue below Progress", [](TLuGauge& g) { g.SetMinValue(-10); }, {-10, 100, 25}, true},
        {"MinValue above Progress raises it", [](TLuGauge& g) { g.SetMinValue(30); }, {30, 100, 30}, true},
        {"MinValue equal to MaxValue", [](TLuGauge& g) { g.SetMinValue(100); }, {100, 100, 100}, true},
        {"MinValue above MaxValue fails", [](TLuGauge& g) { g.SetMinValue(101); }, {0, 100, 25}, false, true,
         -kIntMax, 99},
        {"MinValue unchanged", [](TLuGauge& g) { g.SetMinValue(0); }, {0, 100, 25}, false},
        {"MaxValue above Progress", [](TLuGauge& g) { g.SetMaxValue(1000); }, {0, 1000, 25}, true},
        {"MaxValue below Progress lowers it", [](TLuGauge& g) { g.SetMaxValue(20); }, {0, 20, 20}, true},
        {"MaxValue equal to MinValue", [](TLuGauge& g) { g.SetMaxValue(0); }, {0, 0, 0}, true},
        {"MaxValue below MinValue fails", [](TLuGauge& g) { g.SetMaxValue(-1); }, {0, 100, 25}, false, true, 1,
         kIntMax},
        {"MaxValue unchanged", [](TLuGauge& g) { g.SetMaxValue(100); }, {0, 100, 25}, false},
        {"ShowText changed", [](TLuGauge& g) { g.SetShowText(false); }, {0, 100, 25}, true},
        {"ShowText unchanged", [](TLuGauge& g) { g.SetShowText(true); }, {0, 100, 25}, false},
        {"ForeColor changed", [](TLuGauge& g) { g.SetForeColor(RGB(0, 128, 0)); }, {0, 100, 25}, true},
        {"ForeColor unchanged", [](TLuGauge& g) { g.SetForeColor(vx::window::kNavy); }, {0, 100, 25}, false},
        {"BackColor changed", [](TLuGauge& g) { g.SetBackColor(RGB(255, 255, 0)); }, {0, 100, 25}, true},
        {"BackColor unchanged", [](TLuGauge& g) { g.SetBackColor(vx::window::kWhite); }, {0, 100, 25}, false},
    };
    auto host = vx::testing::MakeHostForm(300, 60);
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto gauge = std::make_unique<CountingGauge>(*host);
        gauge->SetBounds(10, 10, 239, 23);
        // SetBounds must not paint; otherwise the single paint a change may cause could not be
        // told apart.
        ASSERT_EQ(gauge->paints, 0);
        if (c.Fails) {
            try {
                c.write(*gauge);
                // Reached only if the writer returned instead of throwing; the state and paint
                // checks below run either way, so a failing writer must also leave the values
                // untouched and paint nothing.
                ADD_FAILURE() << "no EInvalidOperation";
            } catch (const EInvalidOperation& failure) {
                EXPECT_EQ(failure.Lowest(), c.lowest);
                EXPECT_EQ(failure.Highest(), c.highest);
            }
        } else {
            c.write(*gauge);
        }
        EXPECT_EQ(gauge->MinValue(), c.After.MinValue);
        EXPECT_EQ(gauge->MaxValue(), c.After.MaxValue);
        EXPECT_EQ(gauge->Progress(), c.After.Progress);
        EXPECT_EQ(gauge->paints, c.Repaints ? 1 : 0);
    }
}

TEST(GaugeWriters, NewGaugeHasTheDefaults) {
    auto host = vx::testing::MakeHostForm(300, 60);
    TLuGauge gauge(*host);
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    EXPECT_EQ(gauge.Progress(), 25);
    EXPECT_TRUE(gauge.ShowText());
    EXPECT_EQ(gauge.ForeColor(), 0x00800000u);
    EXPECT_EQ(gauge.BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(gauge.Width(), 100);
    EXPECT_EQ(gauge.Height(), 100);
    EXPECT_TRUE(gauge.Opaque());
}

TEST(GaugeWriters, RepaintDrawsAtOnceOnTheParentOnlyWhileVisible) {
    auto host = vx::testing::MakeHostForm(300, 60);
    auto owned = std::make_unique<CountingGauge>(*host);
    CountingGauge& gauge = *owned;
    host->AddControl(std::move(owned));
    gauge.SetBounds(10, 10, 239, 23);
    // Progress 0 followed by Update, so the first pixel check reads the gauge as drawn at 0 %,
    // white at x = 112.
    gauge.SetProgress(0);
    host->Update();
    const auto pixelAt = [&](int x, int y) {
        HDC dc = GetDC(host->Handle());
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(host->Handle(), dc);
        return colour;
    };
    // x = 10 + 2 + 100 lies in the navy part only from 43 % on; no message
    // is dispatched in between, so only a synchronous paint can show it.
    EXPECT_EQ(pixelAt(112, 14), RGB(255, 255, 255));
    gauge.SetProgress(50);
    EXPECT_EQ(pixelAt(112, 14), RGB(0, 0, 128));

    gauge.SetVisible(false);
    // Taken after the gauge is hidden, so any paint that hiding causes is left out and only
    // SetProgress(10) could add one.
    const int paintsBefore = gauge.paints;
    gauge.SetProgress(10);
    EXPECT_EQ(gauge.paints, paintsBefore) << "an invisible gauge is not painted";
}

}  // namespace
