// Where the progress window and the splash go on the screen.

#include <gtest/gtest.h>

#include "ui/placement.hpp"
#include "window/form.hpp"

namespace {

using vx::window::Point;
using vx::window::Size;

struct PlaceCase {
    Size screen, window;
    bool splashFound;
    Point place;
};

TEST(MainWindowPlace, CentredOrBottomRight) {
    const PlaceCase cases[] = {
        {{1024, 768}, {312, 129}, false, {356, 319}},
        {{1024, 768}, {312, 129}, true, {692, 619}},
        // 13 pixels wider than the screen: -6.5 truncates toward zero.
        {{1024, 768}, {1037, 129}, false, {-6, 319}},
        {{1024, 768}, {1037, 129}, true, {-33, 619}},
        {{1024, 768}, {312, 781}, false, {356, -6}},
        {{800, 600}, {313, 130}, false, {243, 235}},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(vx::ui::mainWindowPlace(c.screen, c.window, c.splashFound), c.place)
            << c.window.width << "x" << c.window.height << " splash " << c.splashFound;
    }
}

struct CentreCase {
    Size screen, window;
    Point place;
};

TEST(ScreenCentredPosition, NegativeRaisedToZero) {
    const CentreCase cases[] = {
        {{1024, 768}, {427, 273}, {298, 247}},
        {{1024, 768}, {1200, 900}, {0, 0}},
        {{1024, 768}, {1025, 273}, {0, 247}},  // -0.5 truncates to 0
        {{1024, 768}, {427, 1000}, {298, 0}},
    };
    for (const CentreCase& c : cases) {
        EXPECT_EQ(vx::window::screenCentredPosition(c.screen, c.window), c.place)
            << c.window.width << "x" << c.window.height;
    }
}

}  // namespace
