#pragma once
// Plain points, sizes and rectangles in points. Which way y grows is the
// caller's convention: the window-system geometry of the notch is y-up
// (origin at the bottom left of the primary screen), view geometry y-down.
namespace QuorvelKit {

struct Point {
    double x = 0;
    double y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static constexpr Rect from(Point origin, Size size) {
        return {origin.x, origin.y, size.width, size.height};
    }
    constexpr Point origin() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }
    constexpr double minX() const { return x; }
    constexpr double midX() const { return x + width / 2; }
    constexpr double maxX() const { return x + width; }
    constexpr double minY() const { return y; }
    constexpr double midY() const { return y + height / 2; }
    constexpr double maxY() const { return y + height; }
    constexpr bool isEmpty() const { return !(width > 0 && height > 0); }
    // Minimum edges inside, maximum edges outside, so rectangles that share
    // an edge never both contain a point on it.
    constexpr bool contains(Point p) const {
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace QuorvelKit
