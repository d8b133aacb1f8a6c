#pragma once
// Points, sizes and rectangles in the toolkit's own screen coordinates (points).
// Which way y grows is the toolkit's to say (Toolkit::yAxisPointsUp): up on macOS,
// where a frame's origin is its bottom-left corner, down on X11 and Wayland, where it
// is the top-left corner.

namespace vyn::shell {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace vyn::shell
