/*
 * Checks the layout and the card selection of a grid with three columns and gaps of 10. Row count
 * follows from the number of cards, card height from the row count, and the frames from both. The
 * picker works on an ordered list whose order is the order on screen, and it limits additions but
 * not removals. Titles, trailing texts and target tools are looked up per widget.
 */
#include "QuorvelKit/Home/HomeGrid.h"
#include <gtest/gtest.h>

using namespace QuorvelKit;
using W = HomeWidget;

TEST(HomeGrid, CardHeightByCount) {
    const double H = 200;
    struct Case {
        std::size_t count;
        double height;
    };
    // Rows are the count divided by three, rounded up, with at least one. The gaps come off before
    // the height is shared: seven cards need three rows, (200 − 20) ÷ 3 = 60, and ten need four,
    // (200 − 30) ÷ 4 = 42.5.
    const Case cases[] = {
        {0, 200},                                                  // an empty list counts as one row
        {1, 200},   {2, 200}, {3, 200}, {4, 95}, {5, 95}, {6, 95}, // (H − 10) ÷ 2
        {7, 60},    {9, 60},                                       // a longer stored list: three rows
        {10, 42.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(HomeGrid::cardHeight(c.count, H), c.height) << c.count;
}

TEST(HomeGrid, FramesFillColumnsLeftToRightThenRows) {
    // A width of 320 less two gaps of 10 leaves 100 per column, so columns start at 0, 110 and
    // 220. The second row starts at 95 + 10 = 105.
    const auto frames = HomeGrid::frames(5, {320, 200});
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0], (Rect{0, 0, 100, 95}));
    EXPECT_EQ(frames[2], (Rect{220, 0, 100, 95}));
    EXPECT_EQ(frames[3], (Rect{0, 105, 100, 95}));
    EXPECT_EQ(frames[4], (Rect{110, 105, 100, 95}));
    // One card sits in the first column at the full height.
    EXPECT_EQ(HomeGrid::frames(1, {320, 200})[0], (Rect{0, 0, 100, 200}));
}

TEST(HomeGrid, PickerAddsLastRemovesEverywhereAndStopsAtSix) {
    std::vector<W> chosen{W::revenue, W::system};
    // The new list is the return value, so a caller has to store it for the choice to take effect.
    chosen = HomeGrid::toggled(chosen, W::weather);
    EXPECT_EQ(chosen, (std::vector<W>{W::revenue, W::system, W::weather}));
    // Removing and picking again moves it to the end.
    chosen = HomeGrid::toggled(HomeGrid::toggled(chosen, W::revenue), W::revenue);
    EXPECT_EQ(chosen, (std::vector<W>{W::system, W::weather, W::revenue}));

    std::vector<W> six{W::revenue, W::aiUsage, W::system, W::nowPlaying, W::today, W::weather};
    EXPECT_EQ(HomeGrid::toggled(six, W::timer), six) << "a seventh is refused silently";
    EXPECT_EQ(HomeGrid::toggled(six, W::today).size(), 5u) << "removing always works";

    // A stored list with repeats loses every occurrence.
    EXPECT_EQ(HomeGrid::toggled({W::revenue, W::system, W::revenue}, W::revenue), std::vector<W>{W::system});
    // Down to none.
    EXPECT_TRUE(HomeGrid::toggled({W::todos}, W::todos).empty());
    // A stored list longer than six refuses additions too.
    std::vector<W> seven{W::revenue, W::revenue, W::revenue, W::revenue, W::revenue, W::revenue, W::revenue};
    // The oversized list comes back as it was: a refused addition does not trim it to six or
    // remove its repeats.
    EXPECT_EQ(HomeGrid::toggled(seven, W::todos), seven);
}

TEST(HomeGrid, TitlesTrailingTextsAndTargets) {
    EXPECT_EQ(HomeGrid::title(W::today), "Today");
    EXPECT_EQ(HomeGrid::opens(W::today), ToolID::calendar);
    EXPECT_EQ(HomeGrid::title(W::revenue), "Revenue");
    EXPECT_EQ(HomeGrid::title(W::todos), "To-Dos");
    EXPECT_EQ(HomeGrid::trailing(W::revenue, std::nullopt), "today");
    EXPECT_EQ(HomeGrid::trailing(W::aiUsage, std::nullopt), "Claude");
    // The second argument is a place name that only the weather card passes on here; the system
    // card ignores it and shows nothing.
    EXPECT_EQ(HomeGrid::trailing(W::weather, "Oslo"), "Oslo");
    EXPECT_EQ(HomeGrid::trailing(W::weather, std::nullopt), std::nullopt);
    EXPECT_EQ(HomeGrid::trailing(W::system, "Oslo"), std::nullopt);
    const ToolID retired[] = {ToolID::timers};
    // A widget whose tool is in the retired list leads to the home tool, while the same widget
    // without that list keeps its own target.
    EXPECT_EQ(HomeGrid::opens(W::timer, retired), ToolID::home);
    EXPECT_EQ(HomeGrid::opens(W::timer), ToolID::timers);
    EXPECT_EQ(HomeGrid::caption(0), "0 of 6 cards. They appear in the order you pick them.");
}
