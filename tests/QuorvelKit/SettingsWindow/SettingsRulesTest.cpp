/*
 * Pins down the rules behind the settings pages as plain functions, without a window: which Home
 * cards and tools may be added, removed or moved, how a shortcut splits into key caps, and which
 * short texts a page shows. The functions that change a list return a new one, and an empty
 * optional means that nothing changes. Numbers out of range are clamped or replaced by a default
 * rather than refused.
 */
#include "QuorvelKit/Home/HomeGrid.h"
#include "QuorvelKit/SettingsWindow/SettingsRules.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using W = HomeWidget;
using Ws = std::vector<HomeWidget>;

TEST(SettingsToolsRules, HomeCardChipsShareTheSixCardLimit) {
    // The lists below are written for a limit of six, so the test stops here if the constant
    // changes.
    ASSERT_EQ(HomeGrid::kMaxWidgets, 6);
    const Ws six{W::revenue, W::aiUsage, W::system, W::nowPlaying, W::today, W::weather};
    EXPECT_TRUE(SettingsToolsRules::full(six));
    // With six chosen there is no room for a seventh, and the empty result tells the caller to
    // keep the list.
    EXPECT_EQ(SettingsToolsRules::toggleWidget(six, W::stocks), std::nullopt);
    // Removing the second of four renumbers the later ones.
    const Ws four{W::revenue, W::system, W::todos, W::timer};
    auto three = SettingsToolsRules::toggleWidget(four, W::system);
    ASSERT_TRUE(three);
    EXPECT_EQ(*three, (Ws{W::revenue, W::todos, W::timer}));
    // Positions count from 1: the timer moves from 4 to 3. A card that is not in the list has
    // none.
    EXPECT_EQ(SettingsToolsRules::position(*three, W::timer), 3);
    EXPECT_EQ(SettingsToolsRules::position(*three, W::system), std::nullopt);
    // Added at the end with the next number.
    auto five = SettingsToolsRules::toggleWidget(four, W::clipboard);
    ASSERT_TRUE(five);
    EXPECT_EQ(SettingsToolsRules::position(*five, W::clipboard), 5);
    // The only card stays.
    EXPECT_EQ(SettingsToolsRules::toggleWidget(Ws{W::weather}, W::weather), std::nullopt);
    // A stored list longer than six: everything else is blocked, removing works.
    const Ws eight{W::revenue, W::system,  W::aiUsage, W::nowPlaying,
                   W::today,   W::weather, W::timer,   W::stocks};
    EXPECT_EQ(SettingsToolsRules::toggleWidget(eight, W::todos), std::nullopt);
    // Seven is still over the limit, but removing has to work there or the list could never shrink
    // back to six.
    EXPECT_EQ(SettingsToolsRules::toggleWidget(eight, W::stocks)->size(), 7u);
    EXPECT_EQ(SettingsToolsRules::widgetsFooter(8),
              "Up to 6 cards on the Home dashboard, in the order you pick them. 8 of 6 chosen.");
    // Defaults only in the default order.
    EXPECT_TRUE(SettingsToolsRules::isDefaultWidgets(six));
    EXPECT_FALSE(SettingsToolsRules::isDefaultWidgets(
        Ws{W::aiUsage, W::revenue, W::system, W::nowPlaying, W::today, W::weather}));
}

TEST(SettingsToolsRules, MovesAndDragsFollowTheMoveRule) {
    using T = ToolID;
    // A dragged tool takes the row of its target. Moving up it lands in front of the target,
    // moving down behind it: nowPlaying going from index 4 to 1 pushes three tools down by one.
    const std::vector<ToolID> order{T::home, T::sales, T::aiUsage, T::system, T::nowPlaying, T::shelf};
    // Dragging the fifth onto the second row.
    EXPECT_EQ(*SettingsToolsRules::dragOver(order, T::nowPlaying, T::sales),
              (std::vector<ToolID>{T::home, T::nowPlaying, T::sales, T::aiUsage, T::system, T::shelf}));
    // Dragging the second onto the fifth row.
    EXPECT_EQ(*SettingsToolsRules::dragOver(order, T::sales, T::nowPlaying),
              (std::vector<ToolID>{T::home, T::aiUsage, T::system, T::nowPlaying, T::sales, T::shelf}));
    EXPECT_EQ(SettingsToolsRules::dragOver(order, T::sales, T::sales), std::nullopt);
    // mirror is not in the list, so there is nothing to move.
    EXPECT_EQ(SettingsToolsRules::dragOver(order, T::mirror, T::sales), std::nullopt);
    // Menu moves clamp; a move that lands where it is changes nothing.
    EXPECT_EQ(SettingsToolsRules::moveTool(order, T::home, -1), std::nullopt);
    // shelf is already last, and 99 is clamped to that same end.
    EXPECT_EQ(SettingsToolsRules::moveTool(order, T::shelf, 99), std::nullopt);
    EXPECT_EQ(SettingsToolsRules::moveTool(order, T::shelf, 0)->front(), T::shelf);
    EXPECT_EQ(SettingsToolsRules::moveTool(order, T::home, 99)->back(), T::home);
    EXPECT_EQ(SettingsToolsRules::chip(17), "17 of 19 on");
    const std::vector<ToolID> defaults(kDefaultToolOrder.begin(), kDefaultToolOrder.end());
    // Matching the default order is not enough; the second argument must be empty too.
    EXPECT_TRUE(SettingsToolsRules::isDefaultDock(defaults, {}));
    EXPECT_FALSE(SettingsToolsRules::isDefaultDock(defaults, {T::mirror}));
}

TEST(SettingsKeyCapsRules, SplitsModifiersFromTheKey) {
    using Caps = std::vector<std::string>;
    struct Case {
        const char* shortcut;
        Caps caps;
    };
    // A word counts as a modifier only as a whole part between plus signs, so Ctrlx stays one key.
    // The symbols U+2303, U+2325, U+2318 and U+21E7 need no plus and are taken out wherever they
    // stand: in the sixth row K and J remain and join up as KJ behind Super.
    const std::vector<Case> cases{
        {"Ctrl+Alt+Super+Space", {"Ctrl", "Alt", "Super", "Space"}},
        {"\u2303\u2325\u2318Space", {"Ctrl", "Alt", "Super", "Space"}},
        {"\u2318\u21E7", {"Super", "Shift"}},
        {"Space", {"Space"}},
        {"", {}},
        {"K\u2318J", {"Super", "KJ"}},
        {"Ctrlx", {"Ctrlx"}},
        {"Shift+F1", {"Shift", "F1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsKeyCapsRules::caps(c.shortcut), c.caps) << c.shortcut;
    // The length counts what is seen, not bytes or code points: a variation selector or a
    // combining accent adds nothing to the character before it.
    EXPECT_EQ(SettingsKeyCapsRules::visibleLength("\U0001F575\uFE0F"), 1);
    EXPECT_EQ(SettingsKeyCapsRules::visibleLength("e\u0301"), 1);
    EXPECT_EQ(SettingsKeyCapsRules::visibleLength("Space"), 5);
}

TEST(SettingsNotchRules, HoverDelayIsClampedAndRoundedHalfAway) {
    struct Case {
        double seconds;
        long long ms;
    };
    // The range is 50 to 800 ms. 123.5 ms rounds to 124 and 123.4 ms to 123. NaN compares false
    // with any number, so a clamp by comparison can't be relied on for it; it gives 150 ms, not an
    // end of the range.
    const std::vector<Case> cases{{0.15, 150}, {0.05, 50}, {0.8, 800}, {0.1235, 124},      {0.1234, 123},
                                  {0.0, 50},   {-3, 50},   {5, 800},   {std::nan(""), 150}};
    for (const auto& c : cases)
        EXPECT_EQ(SettingsNotchRules::hoverDelayMilliseconds(c.seconds), c.ms) << c.seconds;
    // The delay has a part only in opening on hover, so the click text leaves it out.
    EXPECT_EQ(SettingsNotchRules::chip(OpenMode::hover, 0.15), "Hover \u00B7 150 ms");
    EXPECT_EQ(SettingsNotchRules::chip(OpenMode::click, 0.15), "Click to open");
    EXPECT_DOUBLE_EQ(SettingsNotchRules::clampHoverDelay(2), 0.8);
    EXPECT_FALSE(SettingsNotchRules::closedFooter(ClosedStyle::plain));
    EXPECT_TRUE(SettingsNotchRules::showsAgent(ClosedStyle::agentLimit));
    EXPECT_FALSE(SettingsNotchRules::showsAgent(ClosedStyle::liveActivity));
}

TEST(SettingsAgentsRules, ChipSecondsAndStoredSteps) {
    // The first flag stands for Claude Code, the second for Codex.
    EXPECT_EQ(SettingsAgentsRules::chip(true, true), "Claude Code and Codex");
    EXPECT_EQ(SettingsAgentsRules::chip(false, true), "Codex on");
    EXPECT_EQ(SettingsAgentsRules::chip(true, false), "Claude Code on");
    EXPECT_EQ(SettingsAgentsRules::chip(false, false), "Off");
    EXPECT_EQ(SettingsAgentsRules::secondsText(7), "7 s");
    EXPECT_EQ(SettingsAgentsRules::secondsText(3), "3 s");
    // A huge finite value must be capped before it becomes an integer, since converting 1e300 is
    // undefined. Infinity is not capped at 20 but gives 7.
    EXPECT_EQ(SettingsAgentsRules::secondsText(1e300), "20 s");
    EXPECT_EQ(SettingsAgentsRules::secondsText(std::numeric_limits<double>::infinity()), "7 s");
    // The names are stored in alphabetical order, not by severity.
    EXPECT_EQ(SettingsAgentsRules::storedSteps(SettingsAgentsRules::allSteps()),
              (std::vector<std::string>{"critical", "reached", "reset", "warning"}));
    EXPECT_TRUE(SettingsAgentsRules::storedSteps({}).empty());
}
