/*
 * Answers a screen reader's question from a snapshot alone. An empty item list means the window is
 * gone, and every question then gets Gone. ChildCount and HitTest concern the whole window and are
 * answered before any child id is checked. Every other question looks up items[child] and copies
 * one field of it, and Location converts the item's client-area bounds to screen coordinates.
 */
#include "window/accessible_snapshot.hpp"

namespace vx::window {

AccessibleAnswer AnswerFrom(const AccessibleSnapshot& snapshot, AccessibleQuestion question, long child,
                            Point point) {
    AccessibleAnswer answer;
    const std::vector<AccessibleItem>& items = snapshot.Items;
    const long count = static_cast<long>(items.size());
    // This check comes first, so even ChildCount reports Gone for an empty snapshot.
    if (count == 0) {
        answer.Outcome = AccessibleOutcome::Gone;
        return answer;
    }
    const Point origin = snapshot.ClientOrigin;
    if (question == AccessibleQuestion::ChildCount) {
        // Item 0 is the window itself and is not a child.
        answer.Number = count - 1;
        return answer;
    }
    if (question == AccessibleQuestion::HitTest) {
        // Converts the screen point into client coordinates, the frame in which the bounds are
        // stored.
        const int x = point.X - origin.X;
        const int y = point.Y - origin.Y;
        auto contains = [&](const Rect& bounds) {
            // Right and Bottom are exclusive. With Left 10 and Right 20, x from 10 to 19 is
            // inside.
            return x >= bounds.Left && x < bounds.Right && y >= bounds.Top && y < bounds.Bottom;
        };
        // The window's own item covers its client area.
        if (!contains(items[0].Bounds)) answer.Outcome = AccessibleOutcome::Outside;
        // Children are scanned only when the point is inside. A later match overwrites an earlier
        // one, so the last overlapping child wins. If no child matches, Number stays 0, the
        // window.
        for (long i = 1; i < count && answer.Outcome == AccessibleOutcome::Answered; ++i) {
            if (contains(items[static_cast<std::size_t>(i)].Bounds)) answer.Number = i;
        }
        return answer;
    }
    // Child 0 is valid and names the window.
    if (child < 0 || child >= count) {
        answer.Outcome = AccessibleOutcome::NoSuchChild;
        return answer;
    }
    const AccessibleItem& item = items[static_cast<std::size_t>(child)];
    switch (question) {
    case AccessibleQuestion::Name:
        answer.Text = item.Name;
        break;
    case AccessibleQuestion::Value:
        if (item.HasValue)
            answer.Text = item.Value;
        else
            answer.Outcome = AccessibleOutcome::NoValue;
        break;
    case AccessibleQuestion::Role:
        answer.Number = static_cast<long>(item.Role);
        break;
    case AccessibleQuestion::State:
        // Flags combine: a static text item in a hidden window reports kStateInvisible |
        // kStateReadOnly.
        if (!snapshot.Visible) answer.Number = kStateInvisible;
        if (item.Role != AccessibleRole::Client) answer.Number |= kStateReadOnly;
        break;
    case AccessibleQuestion::Location:
        // With origin (100, 200) and bounds {10, 20, 90, 50}, the box is {110, 220, 190, 250}.
        answer.Box = {origin.X + item.Bounds.Left, origin.Y + item.Bounds.Top, origin.X + item.Bounds.Right,
                      origin.Y + item.Bounds.Bottom};
        break;
    case AccessibleQuestion::ChildCount:
    case AccessibleQuestion::HitTest:
        break;  // answered above
    }
    return answer;
}

}  // namespace vx::window
