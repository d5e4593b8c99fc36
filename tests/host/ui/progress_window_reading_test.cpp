// What the progress window and the splash tell screen readers (their items,
// and each question's answer from a snapshot of them), the colours they
// draw with in high contrast, and what the taskbar button is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/accessible_items.hpp"
#include "ui/gauge_text.hpp"
#include "ui/taskbar_progress.hpp"
#include "window/accessible_snapshot.hpp"
#include "window/contrast.hpp"

namespace {

using vx::window::AccessibleItem;
using vx::window::AccessibleRole;

// One row of the prefix table. Label names the row in a failure message, Text is the raw label
// text, and Shown is what WithoutPrefixes must return for it.
struct PrefixCase {
    const char* Label;
    std::string Text;
    std::string Shown;
};

// Each ampersand is dropped and the character after it is kept. So "&&" leaves one '&', and
// "a&&&b" gives "a&b": the pair becomes '&', then "&b" becomes "b". A lone '&' before a space
// leaves two spaces, as in "Tom  Jerry". An ampersand with nothing after it stays. The Chinese
// rows need the double-byte character after '&' to be stepped over whole.
TEST(AccessibleNames, AmpersandsAreResolvedAsTheLabelDrawsThem) {
    const std::vector<PrefixCase> cases{
        {"plain", "Setup 1.0", "Setup 1.0"},
        {"accelerator", "&Setup", "Setup"},
        {"inside", "Tom & Jerry", "Tom  Jerry"},
        {"doubled", "Tom && Jerry", "Tom & Jerry"},
        {"tripled", "a&&&b", "a&b"},
        {"trailing", "Save&", "Save&"},
        {"doubled at end", "Save&&", "Save&"},
        {"only", "&", "&"},
        {"empty", "", ""},
        // Code page 936: a double-byte character after the ampersand is
        // kept whole, and its bytes are never taken for one.
        {"before a Chinese character", "&示例", "示例"},
        {"between Chinese characters", "示&&例", "示&例"},
    };
    // A plain loop with the label streamed into each failure, so a failing row is named without a
    // parameterised suite.
    for (const PrefixCase& c : cases) EXPECT_EQ(vx::ui::WithoutPrefixes(c.Text), c.Shown) << c.Label;
}

// Builds the same window at every call and varies only the gauge's range and position. The caption
// and message are Chinese, and the message holds "&&", which the items must give as one '&'. The
// three rectangles are client coordinates; the location and hit-test cases below shift them to the
// screen.
vx::ui::ProgressWindowState StateAt(std::int32_t minValue, std::int32_t maxValue, std::int32_t progress) {
    return {.Caption = "安装",
            .Client = {0, 0, 306, 104},
            .Message = "示例 && 应用",
            .MessageBounds = {58, 10, 297, 63},
            .MinValue = minValue,
            .MaxValue = maxValue,
            .Progress = progress,
            .GaugeBounds = {58, 70, 297, 93}};
}

TEST(AccessibleItems, ProgressWindowIsItsCaptionWithTheMessageAndTheGauge) {
    // Progress 53 of 0..100 is chosen because the gauge text reads "52 %" there, not 53. A value
    // of "52 %" shows the item copies the gauge's own text rather than working out a percentage of
    // its own.
    const std::vector<AccessibleItem> items = vx::ui::ProgressWindowItems(StateAt(0, 100, 53));
    // Three items: index 0 is the window itself, and the message and gauge follow at the indexes
    // named by kMessageChildId and kGaugeChildId.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Role, AccessibleRole::Client);
    EXPECT_EQ(items[0].Name, "安装");
    EXPECT_FALSE(items[0].HasValue);
    EXPECT_EQ(items[0].Bounds, (vx::window::Rect{0, 0, 306, 104}));

    // The child-id constants index the item vector directly, so child id and vector position must
    // stay the same number.
    const AccessibleItem& message = items[vx::ui::kMessageChildId];
    EXPECT_EQ(message.Role, AccessibleRole::StaticText);
    // The "&&" of StateAt's message comes back as one '&', resolved as the label draws it.
    EXPECT_EQ(message.Name, "示例 & 应用");
    EXPECT_FALSE(message.HasValue);
    EXPECT_EQ(message.Bounds, (vx::window::Rect{58, 10, 297, 63}));

    const AccessibleItem& gauge = items[vx::ui::kGaugeChildId];
    EXPECT_EQ(gauge.Role, AccessibleRole::ProgressBar);
    EXPECT_TRUE(gauge.HasValue);
    EXPECT_EQ(gauge.Value, "52 %") << "the text the gauge draws, extended precision and all";
    EXPECT_EQ(gauge.Bounds, (vx::window::Rect{58, 70, 297, 93}));
}

// The gauge's value is the text it draws, whatever the state (the texts
// themselves are the gauge text's table).
TEST(AccessibleItems, GaugeValueFollowsWhatItShows) {
    // Only the gauge's range and position vary; StateAt fills in the rest.
    struct Case {
        std::int32_t Min, Max, Progress;
    };
    // The rows include the empty range 5..5, whose text is "error", and a range around zero. Each
    // value is compared against GaugeText itself rather than a literal.
    for (const Case& c : {Case{0, 100, 0}, Case{0, 3, 2}, Case{0, 100, 100}, Case{5, 5, 5}, Case{-100, 100, 0}}) {
        const auto items = vx::ui::ProgressWindowItems(StateAt(c.Min, c.Max, c.Progress));
        EXPECT_EQ(items[vx::ui::kGaugeChildId].Value, vx::ui::GaugeText(c.Min, c.Max, c.Progress))
            << c.Min << ".." << c.Max << " at " << c.Progress;
    }
}

// The splash is a single item with no message or gauge, named by the title text passed in.
TEST(AccessibleItems, SplashIsAGraphicNamedByTheTitle) {
    const auto items = vx::ui::SplashItems("示例应用 1.0", {0, 0, 427, 273});
    ASSERT_EQ(items.size(), 1u) << "no children";
    EXPECT_EQ(items[0].Role, AccessibleRole::Graphic);
    EXPECT_EQ(items[0].Name, "示例应用 1.0");
    EXPECT_EQ(items[0].Bounds, (vx::window::Rect{0, 0, 427, 273}));
}

using vx::window::AccessibleAnswer;
using vx::window::AccessibleOutcome;
using vx::window::AccessibleQuestion;
using vx::window::AccessibleSnapshot;
using vx::window::Point;
using vx::window::Rect;

// One question put to a snapshot. Child is the item asked about, and At is read only for HitTest.
// Expected has one member set by the helpers below.
struct AnswerCase {
    const char* Label;
    AccessibleQuestion Question;
    long Child;
    Point At;  // the screen point of a hit test
    AccessibleAnswer Expected;
};

// Text, Number, Box and Not each fill one member and leave the others default. ExpectAnswers
// compares every member, so a case also fails when the answer carries anything beyond what it
// expects.
AccessibleAnswer Text(std::string text) {
    AccessibleAnswer answer;
    answer.Text = std::move(text);
    return answer;
}
AccessibleAnswer Number(long number) {
    AccessibleAnswer answer;
    answer.Number = number;
    return answer;
}
AccessibleAnswer Box(Rect box) {
    AccessibleAnswer answer;
    answer.Box = box;
    return answer;
}
AccessibleAnswer Not(AccessibleOutcome outcome) {
    AccessibleAnswer answer;
    answer.Outcome = outcome;
    return answer;
}

// Every member of the answer is checked for each case. The outcome is cast to int so a failure
// prints its number, and each line carries the case label.
void ExpectAnswers(const AccessibleSnapshot& snapshot, const std::vector<AnswerCase>& cases) {
    for (const AnswerCase& c : cases) {
        const AccessibleAnswer answer = vx::window::AnswerFrom(snapshot, c.Question, c.Child, c.At);
        EXPECT_EQ(static_cast<int>(answer.Outcome), static_cast<int>(c.Expected.Outcome)) << c.Label;
        EXPECT_EQ(answer.Text, c.Expected.Text) << c.Label;
        EXPECT_EQ(answer.Number, c.Expected.Number) << c.Label;
        EXPECT_EQ(answer.Box, c.Expected.Box) << c.Label;
    }
}

// The progress window's client area at (200, 150) on the screen.
AccessibleSnapshot ProgressSnapshot(bool visible) {
    // The item list, the client area's screen origin and whether the window is shown; the location
    // and hit-test answers are worked from the origin.
    return {vx::ui::ProgressWindowItems(StateAt(0, 100, 53)), {200, 150}, visible};
}

// State bits as the answers report them; they are ORed for the hidden window's read-only children.
constexpr long kReadOnly = vx::window::kStateReadOnly;
constexpr long kInvisible = vx::window::kStateInvisible;

// Locations shift each client rectangle by the origin (200, 150). The client area {0,0,306,104}
// becomes {200,150,506,254}, the message becomes {258,160,497,213} and the gauge becomes
// {258,220,497,243]. The gauge's name is empty, and only the gauge has a value.
TEST(AccessibleAnswers, EachItemOfTheProgressWindowFromItsSnapshot) {
    using Q = AccessibleQuestion;
    // Right and bottom edges are exclusive: (496,242) hits the gauge, but (506,160) and (300,254)
    // are outside. (300,216) lies between the message's bottom 213 and the gauge's top 220, so it
    // answers 0, the window. (215,165) is client point (15,15), left of both children. ChildCount
    // ignores the child argument (7 still gives 2), and ids 3 and -1 are NoSuchChild.
    ExpectAnswers(ProgressSnapshot(true),
                  {
                      {"window's name", Q::Name, 0, {}, Text("安装")},
                      {"message's name, as drawn", Q::Name, 1, {}, Text("示例 & 应用")},
                      {"gauge's name", Q::Name, 2, {}, Text("")},
                      {"window has no value", Q::Value, 0, {}, Not(AccessibleOutcome::NoValue)},
                      {"message has no value", Q::Value, 1, {}, Not(AccessibleOutcome::NoValue)},
                      {"gauge's value, its text", Q::Value, 2, {}, Text("52 %")},
                      {"window's role", Q::Role, 0, {}, Number(0x0A)},
                      {"message's role", Q::Role, 1, {}, Number(0x29)},
                      {"gauge's role", Q::Role, 2, {}, Number(0x30)},
                      {"window's state", Q::State, 0, {}, Number(0)},
                      {"message's state", Q::State, 1, {}, Number(kReadOnly)},
                      {"gauge's state", Q::State, 2, {}, Number(kReadOnly)},
                      {"window on the screen", Q::Location, 0, {}, Box({200, 150, 506, 254})},
                      {"message on the screen", Q::Location, 1, {}, Box({258, 160, 497, 213})},
                      {"gauge on the screen", Q::Location, 2, {}, Box({258, 220, 497, 243})},
                      {"children", Q::ChildCount, 0, {}, Number(2)},
                      {"children, whatever child is named", Q::ChildCount, 7, {}, Number(2)},
                      {"hit on the message", Q::HitTest, 0, {258, 160}, Number(1)},
                      {"hit on the gauge's last pixel", Q::HitTest, 0, {496, 242}, Number(2)},
                      {"hit between them", Q::HitTest, 0, {300, 216}, Number(0)},
                      {"hit on the icon, no child", Q::HitTest, 0, {215, 165}, Number(0)},
                      {"hit left of the window", Q::HitTest, 0, {199, 160}, Not(AccessibleOutcome::Outside)},
                      {"hit past its right edge", Q::HitTest, 0, {506, 160}, Not(AccessibleOutcome::Outside)},
                      {"hit below it", Q::HitTest, 0, {300, 254}, Not(AccessibleOutcome::Outside)},
                      {"child past the last", Q::Name, 3, {}, Not(AccessibleOutcome::NoSuchChild)},
                      {"negative child", Q::Role, -1, {}, Not(AccessibleOutcome::NoSuchChild)},
                      {"location of no child", Q::Location, 3, {}, Not(AccessibleOutcome::NoSuchChild)},
                  });
}

// Hiding the window adds kInvisible to every item's state, keeps read-only on the two children,
// and leaves the gauge's value unchanged.
TEST(AccessibleAnswers, HiddenWindowsItemsAreInvisible) {
    using Q = AccessibleQuestion;
    ExpectAnswers(ProgressSnapshot(false), {
                                               {"window", Q::State, 0, {}, Number(kInvisible)},
                                               {"message", Q::State, 1, {}, Number(kInvisible | kReadOnly)},
                                               {"gauge", Q::State, 2, {}, Number(kInvisible | kReadOnly)},
                                               {"its value still", Q::Value, 2, {}, Text("52 %")},
                                           });
}

// Origin (10,20) with bounds 427 by 273 puts the splash at x 10..437 and y 20..293 on screen. So
// (436,292) is its last pixel and (437,292) lies just right of it. Its role answers 0x28, and with
// no children, child 1 does not exist.
TEST(AccessibleAnswers, SplashIsOneGraphicWithoutChildren) {
    using Q = AccessibleQuestion;
    const AccessibleSnapshot snapshot{vx::ui::SplashItems("示例应用 1.0", {0, 0, 427, 273}), {10, 20}, true};
    ExpectAnswers(snapshot, {
                                {"name", Q::Name, 0, {}, Text("示例应用 1.0")},
                                {"role", Q::Role, 0, {}, Number(0x28)},
                                {"read-only", Q::State, 0, {}, Number(kReadOnly)},
                                {"children", Q::ChildCount, 0, {}, Number(0)},
                                {"hit inside", Q::HitTest, 0, {436, 292}, Number(0)},
                                {"hit outside", Q::HitTest, 0, {437, 292}, Not(AccessibleOutcome::Outside)},
                                {"no child 1", Q::Name, 1, {}, Not(AccessibleOutcome::NoSuchChild)},
                            });
}

// Once the window is gone the snapshot holds nothing: every question, about
// any child, is told so, and nothing else.
TEST(AccessibleAnswers, GoneWindowAnswersGoneToEveryQuestion) {
    // A default-constructed snapshot stands for a window that is gone. Each of the seven
    // questions, for children 0, 2 and 5, must equal Not(Gone) as a whole, so no text, number or
    // box comes with the outcome.
    for (const AccessibleQuestion question :
         {AccessibleQuestion::Name, AccessibleQuestion::Value, AccessibleQuestion::Role, AccessibleQuestion::State,
          AccessibleQuestion::Location, AccessibleQuestion::ChildCount, AccessibleQuestion::HitTest}) {
        for (const long child : {0L, 2L, 5L}) {
            const AccessibleAnswer answer = vx::window::AnswerFrom({}, question, child, {0, 0});
            EXPECT_EQ(answer, Not(AccessibleOutcome::Gone)) << static_cast<int>(question) << " of " << child;
        }
    }
}

// A colour ORed with kSystemColorFlag carries a system colour index rather than an RGB value.
TEST(HighContrastColours, OffKeepsTheFixedColoursOnUsesTheSystems) {
    using namespace vx::window;
    // Off: the navy bar with white text next to white with navy text.
    EXPECT_EQ(GaugeColorsFor(kNavy, kWhite, false), (GaugeColors{kNavy, kWhite, kWhite, kNavy}));
    // With high contrast off, the label keeps the fixed colour it is given.
    EXPECT_EQ(LabelInk(kBlack, false), kBlack);
    // On: highlight with highlight text for the bar, the window colour with
    // window text for the rest, window text for the label, whatever the
    // fixed colours were.
    const GaugeColors system{kSystemColorFlag | 13, kSystemColorFlag | 14, kSystemColorFlag | 5,
                             kSystemColorFlag | 8};
    // With high contrast on, the result does not depend on the fixed colours: the navy/white pair
    // and the arbitrary 0x123456/0x654321 pair give the same four system colours.
    EXPECT_EQ(GaugeColorsFor(kNavy, kWhite, true), system);
    EXPECT_EQ(GaugeColorsFor(0x123456, 0x654321, true), system);
    EXPECT_EQ(LabelInk(kBlack, true), kSystemColorFlag | 8);
}

// Every call the button receives, in order.
class RecordingButton : public vx::ui::TaskbarButton {
public:
    // The names array is indexed by the enum's integer value, so its order must match
    // TaskbarState: none 0, normal 1, error 2.
    void SetState(vx::ui::TaskbarState state) override {
        static const char* const names[] = {"none", "normal", "error"};
        calls.push_back(std::string("state ") + names[static_cast<int>(state)]);
    }
    void SetValue(std::uint64_t completed, std::uint64_t total) override {
        calls.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
    }
    // Each call in arrival order, as short text, so whole sequences can be compared at once.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Attach alone sends nothing. The first Show sends the state and then the value, and an identical
// Show sends nothing. Going from 0..100 to 0..1000 at 0 sends only a value, because the state
// stays normal.
TEST(TaskbarProgress, SendsTheStateOnceAndEachNewValue) {
    RecordingButton button;
    vx::ui::TaskbarProgress progress;
    progress.Attach(&button);
    EXPECT_EQ(button.calls, Calls{}) << "nothing before the gauge is shown";
    progress.Show(0, 100, 0);
    progress.Show(0, 100, 0);  // nothing new
    progress.Show(0, 1000, 0);
    progress.Show(0, 1000, 530);
    progress.Show(0, 1000, 530);
    progress.Show(0, 1000, 1000);
    EXPECT_EQ(button.calls,
              (Calls{"state normal", "value 0/100", "value 0/1000", "value 530/1000", "value 1000/1000"}));
}

// The empty range 0..0 makes the gauge text "error", so the button gets the error state and a full
// 1/1 value. Repeating it sends nothing. A real range brings back normal with its own value. Clear
// sends none once, and a second Clear adds nothing.
TEST(TaskbarProgress, ErrorStateWhileTheGaugeShowsErrorThenNoneWhenClosed) {
    RecordingButton button;
    vx::ui::TaskbarProgress progress;
    progress.Attach(&button);
    progress.Show(0, 100, 40);
    progress.Show(0, 0, 0);  // an empty range: "error"
    progress.Show(0, 0, 0);
    progress.Show(0, 10, 5);
    progress.Clear();
    progress.Clear();
    EXPECT_EQ(button.calls, (Calls{"state normal", "value 40/100", "state error", "value 1/1", "state normal",
                                   "value 5/10", "state none"}));
}

// A Show before any button is attached is remembered: 25 in -50..50 reaches the button as 75/100,
// that is 25 - (-50) over 50 - (-50).
TEST(TaskbarProgress, ButtonMadeLaterGetsTheCurrentStateAndNothingGoesToADetachedOne) {
    vx::ui::TaskbarProgress progress;
    progress.Show(-50, 50, 25);  // no button yet: kept for it
    RecordingButton first;
    progress.Attach(&first);
    EXPECT_EQ(first.calls, (Calls{"state normal", "value 75/100"}));

    // The shell restarted: its new button is told everything again, through
    // the same object, though nothing changed since the object last heard.
    progress.Attach(&first);
    // Attaching the same pointer again resends both calls in full, though nothing changed.
    EXPECT_EQ(first.calls, (Calls{"state normal", "value 75/100", "state normal", "value 75/100"}));
    // Another object takes over wholly.
    RecordingButton second;
    progress.Attach(&second);
    EXPECT_EQ(second.calls, (Calls{"state normal", "value 75/100"}));

    // After Attach(nullptr), neither button hears the Show or the Clear: the first keeps its 4
    // calls and the second its 2.
    progress.Attach(nullptr);
    progress.Show(-50, 50, 50);
    progress.Clear();
    EXPECT_EQ(first.calls.size(), 4u);
    EXPECT_EQ(second.calls.size(), 2u);
}

// With INT32_MIN..INT32_MAX at 0, the completed part is 0 - INT32_MIN = 2147483648 and the total
// is INT32_MAX - INT32_MIN = 4294967295. Neither fits in int32, and both arrive exactly through
// the 64-bit parameters.
TEST(TaskbarProgress, RangeWiderThan32BitsIsSentExactly) {
    RecordingButton button;
    vx::ui::TaskbarProgress progress;
    progress.Attach(&button);
    progress.Show(INT32_MIN, INT32_MAX, 0);
    EXPECT_EQ(button.calls, (Calls{"state normal", "value 2147483648/4294967295"}));
}

}  // namespace
