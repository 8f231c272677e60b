/*
 * Checks which content each ear of the closed notch shows and which tool a tap on it opens, for
 * four styles. Both answers depend on the style and the side, and a tap can also take a list of
 * retired tools that redirects it.
 */
#include "QuorvelKit/Notch/ClosedEarRules.h"
#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(ClosedEarRules, ContentAndTapsByStyle) {
    struct Case {
        ClosedStyle style;
        EarContent left, right;
        EarTap leftTap, rightTap;
    };
    // The two agent styles share their left ear and differ on the right. In agentLimit both ears
    // lead to aiUsage, so just the flag tells the two taps apart.
    const Case cases[] = {
        {ClosedStyle::agentRevenue,
         EarContent::agentBadge,
         EarContent::revenue,
         {ToolID::aiUsage, false},
         {ToolID::sales, false}},
        {ClosedStyle::agentLimit,
         EarContent::agentBadge,
         EarContent::limit,
         {ToolID::aiUsage, false},
         {ToolID::aiUsage, true}},
        {ClosedStyle::liveActivity,
         EarContent::liveLeft,
         EarContent::liveRight,
         {ToolID::nowPlaying, false},
         {ToolID::timers, false}},
        {ClosedStyle::plain,
         EarContent::liveLeft,
         EarContent::liveRight,
         {ToolID::nowPlaying, false},
         {ToolID::timers, false}},
    };
    for (const auto& c : cases) {
        // Names the style in a failure message, since all rows run through the same four checks.
        SCOPED_TRACE(std::string(raw(c.style)));
        EXPECT_EQ(ClosedEarRules::content(c.style, Ear::left), c.left);
        EXPECT_EQ(ClosedEarRules::content(c.style, Ear::right), c.right);
        EXPECT_EQ(ClosedEarRules::tap(c.style, Ear::left), c.leftTap);
        EXPECT_EQ(ClosedEarRules::tap(c.style, Ear::right), c.rightTap);
    }
    EXPECT_TRUE(ClosedEarRules::showsAgent(ClosedStyle::agentLimit));
    EXPECT_FALSE(ClosedEarRules::showsAgent(ClosedStyle::liveActivity));
}

TEST(ClosedEarRules, ARetiredToolBehindAnEarOpensHome) {
    const ToolID retired[] = {ToolID::aiUsage, ToolID::timers};
    EXPECT_EQ(ClosedEarRules::tap(ClosedStyle::agentRevenue, Ear::left, retired),
              (EarTap{ToolID::home, false}));
    // The redirect also clears the flag: this ear is {aiUsage, true} without the list.
    EXPECT_EQ(ClosedEarRules::tap(ClosedStyle::agentLimit, Ear::right, retired),
              (EarTap{ToolID::home, false}));
    EXPECT_EQ(ClosedEarRules::tap(ClosedStyle::liveActivity, Ear::right, retired),
              (EarTap{ToolID::home, false}));
    // Sales is not in the list, so this ear keeps its own target although the left one is
    // redirected.
    EXPECT_EQ(ClosedEarRules::tap(ClosedStyle::agentRevenue, Ear::right, retired),
              (EarTap{ToolID::sales, false}));
}
