#pragma once
// The year-long heat grid of the AI Usage tool: where its cells go in a
// given area, which day lies under a point, how far the entrance sweep has
// brought each column, and how a level is shaded. One column per week, one
// row per weekday; the grid always ends with the current week and drops the
// oldest weeks that do not fit.
#include "QuorvelKit/Base/Geometry.h"

#include <optional>

namespace QuorvelKit {

struct HeatLayout {
    double cell = 4; // side of one square cell, 4...16
    double gap = 2;  // space between neighbouring cells, at least 2
    int columns = 1; // week columns drawn, 1...weeks
    int first = 0;   // index of the first drawn day (top of the leftmost column)
    Point origin;    // top-left of the first drawn cell, in the area's coordinates
    int count = 0;   // number of heat days

    HeatLayout() = default;
    // Lays `count` days (oldest first, starting on the week's first day)
    // out in an area of `size`. A negative count reads as 0; a size that is
    // negative or not finite reads as 0.
    HeatLayout(int count, Size size);

    // The index of the day under `p` (area coordinates), or none. A gap
    // belongs to the cell on its left or above it; days after today in the
    // current week are no day.
    std::optional<int> index(Point p) const;

    // The rectangle of the day at `index` (which must be from `first` to
    // `count` − 1).
    Rect cellRect(int index) const;
    // Corner radius of a cell.
    double cornerRadius() const { return 0.24 * cell; }

    // How far the entrance sweep at `reveal` (0...1) has faded in the
    // column `column`: 0 (not drawn) to 1. About six columns fade at once,
    // the leftmost first.
    double sweep(int column, double reveal) const;

    friend bool operator==(const HeatLayout&, const HeatLayout&) = default;
};

// How a heat level is shaded: white for an empty day, else the card's tint
// at an opacity.
struct HeatShade {
    bool white = false; // true: white; false: the tint
    double opacity = 1; // applied on top of the colour's own opacity

    static HeatShade of(int level);
    friend bool operator==(const HeatShade&, const HeatShade&) = default;
};

} // namespace QuorvelKit
