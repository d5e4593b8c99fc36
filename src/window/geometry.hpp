#pragma once
// Points, sizes and rectangles in pixels. Rectangles are (left, top,
// right, bottom) with right and bottom exclusive.

namespace vx::window {

struct Point {
    int X = 0;
    int Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const noexcept { return Right - Left; }
    int Height() const noexcept { return Bottom - Top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The primary display: its whole size, and the work area that the taskbar
// and other docked bars leave to windows (the whole screen when there are
// none).
struct Screen {
    Size Extent;
    Rect WorkArea;
};

}  // namespace vx::window
