#pragma once
// What a window's accessible object answers from: a snapshot of what the
// window shows (its items, where its client area lies on the screen,
// whether it is visible), which the window replaces whenever one of these
// changes, and the answer each question of a screen reader gets from it.
// Answering asks nothing of the window, so a call is answered on whatever
// thread it arrives, also while the window's own thread is busy.
// Portable: the answers are tested on the host.

#include <string>
#include <vector>

#include "window/accessible_item.hpp"
#include "window/geometry.hpp"

namespace vx::window {

struct AccessibleSnapshot {
    // The window first, then its children; none once the window is gone.
    std::vector<AccessibleItem> Items;
    Point ClientOrigin;  // the client area's top left corner on the screen
    bool Visible = false;
};

enum class AccessibleQuestion { Name, Value, Role, State, Location, ChildCount, HitTest };

enum class AccessibleOutcome {
    Answered,
    Gone,         // the window is gone
    NoSuchChild,  // no item has the child id asked about
    NoValue,      // the item has no value
    Outside,      // the point of a hit test lies outside the client area
};

// The system's state flags (STATE_SYSTEM_*).
inline constexpr long kStateReadOnly = 0x40;
inline constexpr long kStateInvisible = 0x8000;

struct AccessibleAnswer {
    AccessibleOutcome Outcome = AccessibleOutcome::Answered;
    std::string Text;  // Name, Value: code page 936, as the window shows it
    long Number = 0;   // Role, State, ChildCount; HitTest: the child found, 0 for the window
    Rect Box;          // Location, on the screen
    friend bool operator==(const AccessibleAnswer&, const AccessibleAnswer&) = default;
};

// The answer to question about the item with the child id child (0: the
// window itself). ChildCount and HitTest are about the whole window and
// take no child; a hit test asks for the item at the screen point point,
// the last of overlapping children.
AccessibleAnswer AnswerFrom(const AccessibleSnapshot& snapshot, AccessibleQuestion question, long child,
                            Point point = {});

}  // namespace vx::window
