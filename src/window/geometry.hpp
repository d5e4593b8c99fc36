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

// Where a window of the given outer size lies centred on a screen of the
// given size: signed division truncating toward zero, so a window larger
// than the screen gets a negative coordinate.
constexpr Point CentredPosition(Size screen, Size window) {
    return {(screen.Width - window.Width) / 2, (screen.Height - window.Height) / 2};
}

}  // namespace vx::window
