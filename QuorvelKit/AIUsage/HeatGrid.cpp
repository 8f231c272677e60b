/*
 * Fits week columns of seven cells into an area, right-aligned and vertically centred. The
 * constructor fixes cell size, gap, column count and origin; hit testing, cell rectangles and the
 * sweep all derive from those fields, so a new area needs a new layout.
 */
#include "QuorvelKit/AIUsage/HeatGrid.h"

#include <algorithm>
#include <cmath>

namespace QuorvelKit {

namespace {

constexpr double kGuessGap = 2.5;
constexpr double kMinWidthCell = 7;
constexpr double kMinCell = 4;
constexpr double kMaxCell = 16;
constexpr int kRows = 7;
constexpr int kSweepSpan = 6; // columns that fade at the same time

double sane(double v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}

// Truncates toward zero into [lo, hi]; NaN reads as lo.
int truncatedWithin(double v, int lo, int hi) {
    // Negated so that NaN lands here; the cast below is undefined for NaN or out-of-range values.
    if (!(v >= lo)) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

} // namespace

HeatLayout::HeatLayout(int days, Size size) {
    const double w = sane(size.width);
    const double h = sane(size.height);
    count = std::max(days, 0);
    const int weeks = std::max(1, (count + kRows - 1) / kRows);

    const double byWidth = (w - (weeks - 1) * kGuessGap) / weeks;
    const double byHeight = (h - (kRows - 1) * kGuessGap) / kRows;
    // Width shrinks cells only to 7, then columns are dropped; height can force 4. For 53 weeks in
    // 300 by 120: cell 7, gap 2, 33 columns, first 140.
    cell = std::clamp(std::min(std::max(byWidth, kMinWidthCell), byHeight), kMinCell, kMaxCell);
    gap = std::max(2.0, std::round(0.2 * cell));
    // n columns need n - 1 gaps, hence the added gap.
    columns = truncatedWithin((w + gap) / (cell + gap), 1, weeks);
    first = (weeks - columns) * kRows;
    origin.x = std::max(0.0, w - (columns * cell + (columns - 1) * gap));
    origin.y = std::max(0.0, (h - (kRows * cell + (kRows - 1) * gap)) / 2);
}

std::optional<int> HeatLayout::index(Point p) const {
    if (!(p.x >= origin.x) || !(p.y >= origin.y)) return std::nullopt;
    const double pitch = cell + gap;
    const double col = std::trunc((p.x - origin.x) / pitch);
    const double row = std::trunc((p.y - origin.y) / pitch);
    // Compared as doubles, so far-off points are rejected before the int casts.
    if (col >= columns || row > kRows - 1) return std::nullopt;
    const int i = static_cast<int>(col) * kRows + first + static_cast<int>(row);
    if (i >= count) return std::nullopt;
    return i;
}

Rect HeatLayout::cellRect(int i) const {
    const int d = i - first;
    const int c = d / kRows;
    const int r = d % kRows;
    return {origin.x + c * (cell + gap), origin.y + r * (cell + gap), cell, cell};
}

double HeatLayout::sweep(int column, double reveal) const {
    // The added span lets the last column finish at reveal 1: of 53, column 52 gets (59 - 52) / 6,
    // clamped to 1.
    const double p = ((columns + kSweepSpan) * reveal - column) / kSweepSpan;
    return std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0);
}

HeatShade HeatShade::of(int level) {
    switch (level) {
    case 0:
        return {true, 0.07};
    case 1:
        return {false, 0.28};
    case 2:
        return {false, 0.5};
    case 3:
        return {false, 0.75};
    default:
        return level < 0 ? HeatShade{true, 0.07} : HeatShade{false, 1};
    }
}

} // namespace QuorvelKit
