/*
 * Pins the arithmetic of a heat grid with seven rows: how cell size, gap, columns, first day and
 * origin follow from a day count and an area, how a point leads back to a day, and how the reveal
 * sweep and the shades are worked out. Days run down a column and then on to the next, so a day's
 * index is first + 7 * column + row. The hit tests and cell rectangles reuse figures that the
 * layout table establishes.
 */
#include "QuorvelKit/AIUsage/HeatGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuorvelKit;

TEST(HeatLayout, FitsTheAreaAndKeepsTheLatestWeeks) {
    struct Case {
        const char* name;
        int count;
        Size size;
        double cell, gap;
        int columns, first;
        Point origin;
    };
    // The narrow row worked through: 33 columns take 33 * 7 + 32 * 2 = 295 of 300, so x is 5.
    // Seven rows take 49 + 12 = 61 of 100, so y is 19.5. The 371 days make 53 weeks, and leaving
    // out the oldest 20 puts first at 140. A size that is negative or not a number gives the same
    // layout as no area.
    const Case cases[] = {
        // The width would give 3.2: raised to 7, so only 33 weeks fit.
        {"narrow", 371, {300, 100}, 7, 2, 33, 140, {5, 19.5}},
        {"all weeks fit", 371, {700, 120}, 570.0 / 53, 2, 53, 0, {26, (120 - (7 * 570.0 / 53 + 12)) / 2}},
        // Held at 16 with a gap of 3: the oldest week no longer fits.
        {"largest cell",
         371,
         {1000, 160},
         16,
         3,
         52,
         7,
         {1000 - (52 * 16 + 51 * 3), (160 - (112 + 18)) / 2.0}},
        {"smallest cell", 371, {300, 40}, 4, 2, 50, 21, {2, 0}},
        // One week: the height decides (85 / 7), against the right edge.
        {"empty", 0, {300, 100}, 85.0 / 7, 2, 1, 0, {300 - 85.0 / 7, 1.5}},
        {"negative count", -4, {300, 100}, 85.0 / 7, 2, 1, 0, {300 - 85.0 / 7, 1.5}},
        {"one partial week", 3, {300, 100}, 85.0 / 7, 2, 1, 0, {300 - 85.0 / 7, 1.5}},
        {"zero area", 371, {0, 0}, 4, 2, 1, 364, {0, 0}},
        {"not finite", 371, {std::numeric_limits<double>::quiet_NaN(), -5}, 4, 2, 1, 364, {0, 0}},
    };
    for (const auto& c : cases) {
        const HeatLayout layout(c.count, c.size);
        // Cell and origin come from divisions such as 570 / 53 and need a tolerance; gap, columns
        // and first must match exactly.
        EXPECT_NEAR(layout.cell, c.cell, 1e-9) << c.name;
        EXPECT_EQ(layout.gap, c.gap) << c.name;
        EXPECT_EQ(layout.columns, c.columns) << c.name;
        EXPECT_EQ(layout.first, c.first) << c.name;
        EXPECT_NEAR(layout.origin.x, c.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(layout.origin.y, c.origin.y, 1e-9) << c.name;
        EXPECT_EQ(layout.count, std::max(c.count, 0)) << c.name;
    }
}

TEST(HeatLayout, HitTestIsArithmeticOverCellsAndTheirGaps) {
    const HeatLayout narrow(371, {300, 100});  // cell 7, gap 2, origin (5, 19.5), first 140
    const HeatLayout partial(367, {700, 120}); // 53 columns, the last one holds 3 days
    const double pitch = partial.cell + partial.gap;
    struct Case {
        const char* name;
        // A reference is enough even for the temporary grid in the last row: brace-initialising an
        // aggregate extends its life to that of the array. A constructor here would end that.
        const HeatLayout& layout;
        Point p;
        std::optional<int> expected;
    };
    // A gap belongs to the cell on its left or above it, because a point is placed by whole
    // pitches: 7.5 / 9 is still column 0. Today is column 32, row 6: 140 + 32 * 7 + 6 = 370. In
    // the partial grid the last column holds days 364 to 366, so its fourth row answers nothing
    // although it lies inside the grid.
    const Case cases[] = {
        {"first drawn cell", narrow, {5, 19.5}, 140},
        {"gap right of a cell", narrow, {5 + 7.5, 19.5}, 140},
        {"gap below a cell", narrow, {5, 19.5 + 8}, 140},
        {"next row", narrow, {5, 19.5 + 9}, 141},
        {"next column", narrow, {5 + 9, 19.5}, 147},
        {"today, bottom right", narrow, {5 + 32 * 9 + 1, 19.5 + 6 * 9 + 1}, 370},
        {"left of the grid", narrow, {4.9, 30}, std::nullopt},
        {"above the grid", narrow, {10, 19.4}, std::nullopt},
        {"right of the last column", narrow, {5 + 33 * 9 + 0.5, 30}, std::nullopt},
        {"below the last row", narrow, {10, 19.5 + 7 * 9 + 0.5}, std::nullopt},
        {"last day of a partial week",
         partial,
         {partial.origin.x + 52 * pitch + 0.5, partial.origin.y + 2 * pitch + 0.5},
         366},
        {"after today in the current week",
         partial,
         {partial.origin.x + 52 * pitch + 0.5, partial.origin.y + 3 * pitch + 0.5},
         std::nullopt},
        {"empty grid", HeatLayout(0, {300, 100}), {295, 5}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.layout.index(c.p), c.expected) << c.name;
}

TEST(HeatLayout, CellRectanglesAgreeWithTheHitTest) {
    const HeatLayout layout(371, {300, 100});
    EXPECT_EQ(layout.cellRect(140), (Rect{5, 19.5, 7, 7}));
    EXPECT_EQ(layout.cellRect(370), (Rect{5 + 32 * 9, 19.5 + 6 * 9, 7, 7}));
    // The centre of each of the 231 drawn cells must lead back to its own index. ASSERT stops at
    // the first mismatch.
    for (int i = layout.first; i < layout.count; ++i) {
        const Rect r = layout.cellRect(i);
        ASSERT_EQ(layout.index({r.midX(), r.midY()}), i);
    }
    // 1.68 is 0.24 of the 7 wide cell.
    EXPECT_NEAR(layout.cornerRadius(), 1.68, 1e-12);
}

TEST(HeatLayout, SweepFadesAboutSixColumnsAtOnceFromTheLeft) {
    const HeatLayout layout(371, {300, 100}); // 33 columns: the sweep spans 39 steps
    EXPECT_EQ(layout.sweep(0, 0), 0);
    EXPECT_EQ(layout.sweep(32, 1), 1);
    EXPECT_EQ(layout.sweep(0, 1), 1);
    // Column c fades in while reveal goes from c / 39 to (c + 6) / 39.
    EXPECT_NEAR(layout.sweep(10, 10.0 / 39), 0, 1e-12);
    // The value is (reveal * 39 - column) / 6, held between 0 and 1: here (13 - 10) / 6 = 0.5.
    EXPECT_NEAR(layout.sweep(10, 13.0 / 39), 0.5, 1e-12);
    EXPECT_NEAR(layout.sweep(10, 16.0 / 39), 1, 1e-12);
    // At 0.2 the sweep has gone 7.8 steps, so column 3 stands at 0.8 and column 4 at about 0.63.
    EXPECT_GT(layout.sweep(3, 0.2), layout.sweep(4, 0.2));
    // A reveal that is not a number leaves the column hidden.
    EXPECT_EQ(layout.sweep(5, std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(HeatShade, LevelsShadeTheTintAndEmptyDaysAreFaintWhite) {
    // The flag picks white instead of the tint, and of the levels tried here just 0 sets it.
    EXPECT_EQ(HeatShade::of(0), (HeatShade{true, 0.07}));
    EXPECT_EQ(HeatShade::of(1), (HeatShade{false, 0.28}));
    EXPECT_EQ(HeatShade::of(2), (HeatShade{false, 0.5}));
    EXPECT_EQ(HeatShade::of(3), (HeatShade{false, 0.75}));
    EXPECT_EQ(HeatShade::of(4), (HeatShade{false, 1}));
    // A level above 4 is held at the shade of 4.
    EXPECT_EQ(HeatShade::of(9), (HeatShade{false, 1}));
}
