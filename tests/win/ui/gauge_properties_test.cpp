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
    void Paint(vx::window::Canvas& canvas) override {
        ++paints;
        TLuGauge::Paint(canvas);
    }
    int paints = 0;
};

struct State {
    std::int32_t minValue, maxValue, progress;
};

struct WriterCase {
    const char* what;
    std::function<void(TLuGauge&)> write;
    State after;
    bool repaints;
    bool fails = false;
    std::int32_t lowest = 0, highest = 0;  // bounds carried by the failure
};

constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

TEST(GaugeWriters, FollowTheRangeRules) {
    const WriterCase cases[] = {
        {"Progress within the range", [](TLuGauge& g) { g.setProgress(40); }, {0, 100, 40}, true},
        {"Progress below MinValue stores MinValue", [](TLuGauge& g) { g.setProgress(-5); }, {0, 100, 0}, true},
        {"Progress above MaxValue stores MaxValue", [](TLuGauge& g) { g.setProgress(500); }, {0, 100, 100}, true},
        {"Progress unchanged", [](TLuGauge& g) { g.setProgress(25); }, {0, 100, 25}, false},
        {"MinValue below Progress", [](TLuGauge& g) { g.setMinValue(-10); }, {-10, 100, 25}, true},
        {"MinValue above Progress raises it", [](TLuGauge& g) { g.setMinValue(30); }, {30, 100, 30}, true},
        {"MinValue equal to MaxValue", [](TLuGauge& g) { g.setMinValue(100); }, {100, 100, 100}, true},
        {"MinValue above MaxValue fails", [](TLuGauge& g) { g.setMinValue(101); }, {0, 100, 25}, false, true,
         -kIntMax, 99},
        {"MinValue unchanged", [](TLuGauge& g) { g.setMinValue(0); }, {0, 100, 25}, false},
        {"MaxValue above Progress", [](TLuGauge& g) { g.setMaxValue(1000); }, {0, 1000, 25}, true},
        {"MaxValue below Progress lowers it", [](TLuGauge& g) { g.setMaxValue(20); }, {0, 20, 20}, true},
        {"MaxValue equal to MinValue", [](TLuGauge& g) { g.setMaxValue(0); }, {0, 0, 0}, true},
        {"MaxValue below MinValue fails", [](TLuGauge& g) { g.setMaxValue(-1); }, {0, 100, 25}, false, true, 1,
         kIntMax},
        {"MaxValue unchanged", [](TLuGauge& g) { g.setMaxValue(100); }, {0, 100, 25}, false},
        {"ShowText changed", [](TLuGauge& g) { g.setShowText(false); }, {0, 100, 25}, true},
        {"ShowText unchanged", [](TLuGauge& g) { g.setShowText(true); }, {0, 100, 25}, false},
        {"ForeColor changed", [](TLuGauge& g) { g.setForeColor(RGB(0, 128, 0)); }, {0, 100, 25}, true},
        {"ForeColor unchanged", [](TLuGauge& g) { g.setForeColor(vx::window::clNavy); }, {0, 100, 25}, false},
        {"BackColor changed", [](TLuGauge& g) { g.setBackColor(RGB(255, 255, 0)); }, {0, 100, 25}, true},
        {"BackColor unchanged", [](TLuGauge& g) { g.setBackColor(vx::window::clWhite); }, {0, 100, 25}, false},
    };
    auto host = vx::test::makeHostForm(300, 60);
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto gauge = std::make_unique<CountingGauge>(*host);
        gauge->setBounds(10, 10, 239, 23);
        ASSERT_EQ(gauge->paints, 0);
        if (c.fails) {
            try {
                c.write(*gauge);
                ADD_FAILURE() << "no EInvalidOperation";
            } catch (const EInvalidOperation& failure) {
                EXPECT_EQ(failure.lowest(), c.lowest);
                EXPECT_EQ(failure.highest(), c.highest);
            }
        } else {
            c.write(*gauge);
        }
        EXPECT_EQ(gauge->MinValue(), c.after.minValue);
        EXPECT_EQ(gauge->MaxValue(), c.after.maxValue);
        EXPECT_EQ(gauge->Progress(), c.after.progress);
        EXPECT_EQ(gauge->paints, c.repaints ? 1 : 0);
    }
}

TEST(GaugeWriters, NewGaugeHasTheDefaults) {
    auto host = vx::test::makeHostForm(300, 60);
    TLuGauge gauge(*host);
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    EXPECT_EQ(gauge.Progress(), 25);
    EXPECT_TRUE(gauge.ShowText());
    EXPECT_EQ(gauge.ForeColor(), 0x00800000u);
    EXPECT_EQ(gauge.BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(gauge.Width(), 100);
    EXPECT_EQ(gauge.Height(), 100);
    EXPECT_TRUE(gauge.opaque());
}

TEST(GaugeWriters, RepaintDrawsAtOnceOnTheParentOnlyWhileVisible) {
    auto host = vx::test::makeHostForm(300, 60);
    auto owned = std::make_unique<CountingGauge>(*host);
    CountingGauge& gauge = *owned;
    host->addControl(std::move(owned));
    gauge.setBounds(10, 10, 239, 23);
    gauge.setProgress(0);
    host->Update();
    const auto pixelAt = [&](int x, int y) {
        HDC dc = GetDC(host->handle());
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(host->handle(), dc);
        return colour;
    };
    // x = 10 + 2 + 100 lies in the navy part only from 43 % on; no message
    // is dispatched in between, so only a synchronous paint can show it.
    EXPECT_EQ(pixelAt(112, 14), RGB(255, 255, 255));
    gauge.setProgress(50);
    EXPECT_EQ(pixelAt(112, 14), RGB(0, 0, 128));

    gauge.setVisible(false);
    const int paintsBefore = gauge.paints;
    gauge.setProgress(10);
    EXPECT_EQ(gauge.paints, paintsBefore) << "an invisible gauge is not painted";
}


// A window whose table gives its gauge a range: the properties go through
// the writers in the order the gauge publishes them (MinValue before
// MaxValue before Progress), so a table that would be fine in another
// order can still be refused, and a refused one leaves no window behind.
class GaugeWindow : public vx::window::Form {
public:
    explicit GaugeWindow(const vx::ui::GaugeLayout& layout)
        : Form(vx::test::testApplication(),
               {.border = vx::window::BorderStyle::None, .clientWidth = 300, .clientHeight = 60},
               vx::test::testApplication().handle()),
          gauge(makeControl<TLuGauge>()) {
        gauge.applyLayout(layout);
    }
    TLuGauge& gauge;
};

struct LayoutCase {
    const char* what;
    vx::ui::GaugeLayout layout;
    bool fails;
    State after;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.what; }

class GaugeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(GaugeLayoutTest, PropertiesGoThroughTheWritersInPublishedOrder) {
    const LayoutCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const int before = vx::test::liveFormWindows();
    if (c.fails) {
        EXPECT_THROW(GaugeWindow window(c.layout), EInvalidOperation);
        EXPECT_EQ(vx::test::liveFormWindows(), before);
        return;
    }
    GaugeWindow window(c.layout);
    EXPECT_EQ(window.gauge.MinValue(), c.after.minValue);
    EXPECT_EQ(window.gauge.MaxValue(), c.after.maxValue);
    EXPECT_EQ(window.gauge.Progress(), c.after.progress);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GaugeLayoutTest,
    ::testing::Values(
        LayoutCase{"only Progress", {.progress = 0}, false, {0, 100, 0}},
        LayoutCase{"MinValue above the default MaxValue", {.minValue = 200, .progress = 0}, true, {}},
        LayoutCase{"a range above the default one: MinValue comes first",
                   {.minValue = 150, .maxValue = 200, .progress = 170}, true, {}},
        LayoutCase{"a range below the default one", {.minValue = -50, .maxValue = 50, .progress = 70}, false,
                   {-50, 50, 50}},
        LayoutCase{"Progress below MinValue", {.minValue = 10, .progress = 3}, false, {10, 100, 10}}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return "Case" + std::to_string(param.index); });

}  // namespace
