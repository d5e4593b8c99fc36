// Where the progress window and the splash go on the screen.

#include <gtest/gtest.h>

#include <ostream>

#include "ui/placement.hpp"
#include "window/form.hpp"

namespace vx::window {
// Places read as coordinates in failure messages.
void PrintTo(const Point& point, std::ostream* out) { *out << "(" << point.X << ", " << point.Y << ")"; }
}  // namespace vx::window

namespace {

using vx::window::Point;
using vx::window::Screen;
using vx::window::Size;

// A 1024 by 768 screen with no taskbar: the work area is the screen.
constexpr Screen kBare{{1024, 768}, {0, 0, 1024, 768}};

struct PlaceCase {
    const char* Name;
    Screen Display;
    Size Window;
    bool SplashFound;
    Point Place;
};

TEST(MainWindowPlace, CentredOnTheScreenOrBottomRightOfTheWorkArea) {
    const PlaceCase cases[] = {
        {"centred", kBare, {312, 129}, false, {356, 319}},
        {"bottom right", kBare, {312, 129}, true, {692, 619}},
        // 13 pixels wider than the screen: -6.5 truncates toward zero.
        {"wider, centred", kBare, {1037, 129}, false, {-6, 319}},
        {"wider, bottom right", kBare, {1037, 129}, true, {-33, 619}},
        {"taller, centred", kBare, {312, 781}, false, {356, -6}},
        {"800x600, centred", {{800, 600}, {0, 0, 800, 600}}, {313, 130}, false, {243, 235}},
        // The splash rule keeps 20 pixels inside the work area, whatever
        // side the taskbar docks on and however tall it is.
        {"taskbar at the bottom", {{1024, 768}, {0, 0, 1024, 728}}, {312, 129}, true, {692, 579}},
        {"tall taskbar at the bottom", {{1920, 1080}, {0, 0, 1920, 1032}}, {312, 129}, true, {1588, 883}},
        {"taskbar on the right", {{1024, 768}, {0, 0, 962, 768}}, {312, 129}, true, {630, 619}},
        {"taskbar at the top", {{1024, 768}, {0, 40, 1024, 768}}, {312, 129}, true, {692, 619}},
        {"taskbar on the left", {{1024, 768}, {62, 0, 1024, 768}}, {312, 129}, true, {692, 619}},
        // Centring takes the whole screen, taskbar or not.
        {"taskbar at the bottom, centred", {{1024, 768}, {0, 0, 1024, 728}}, {312, 129}, false, {356, 319}},
        {"taskbar on the right, centred", {{1024, 768}, {0, 0, 962, 768}}, {312, 129}, false, {356, 319}},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(vx::ui::MainWindowPlace(c.Display, c.Window, c.SplashFound), c.Place) << c.Name;
    }
}

struct CentreCase {
    Size Display, Window;
    Point Place;
};

TEST(ScreenCentredPosition, NegativeRaisedToZero) {
    const CentreCase cases[] = {
        {{1024, 768}, {427, 273}, {298, 247}},
        {{1024, 768}, {1200, 900}, {0, 0}},
        {{1024, 768}, {1025, 273}, {0, 247}},  // -0.5 truncates to 0
        {{1024, 768}, {427, 1000}, {298, 0}},
    };
    for (const CentreCase& c : cases) {
        EXPECT_EQ(vx::window::ScreenCentredPosition(c.Display, c.Window), c.Place)
            << c.Window.Width << "x" << c.Window.Height;
    }
}

}  // namespace
