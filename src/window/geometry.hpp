#pragma once
// Points, sizes and rectangles in pixels. Rectangles are (left, top,
// right, bottom) with right and bottom exclusive.

namespace vx::window {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The primary display: its whole size, and the work area that the taskbar
// and other docked bars leave to windows (the whole screen when there are
// none).
struct Screen {
    Size size;
    Rect workArea;
};

}  // namespace vx::window
