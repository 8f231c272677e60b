/*
 * Checks that a new NotchState begins closed on the stored last tool, and that choosing a tool
 * writes it back to the shared settings at once.
 */
#include "Quorvel/AppSettings.h"
#include "Quorvel/NotchState.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

TEST(NotchState, StartsOnTheLastToolAndStoresEveryToolShown) {
    // Set before the state is built, because that is when the starting tool is taken.
    AppSettings::shared().setLastTool(ToolID::weather);
    NotchState state;
    EXPECT_EQ(state.tool(), ToolID::weather);
    EXPECT_FALSE(state.open());
    EXPECT_EQ(state.closed(), (QuorvelKit::Size{190, 30}));
    EXPECT_EQ(state.panel(), (QuorvelKit::Size{640, 320}));

    int lastToolWrites = 0;
    QObject::connect(&AppSettings::shared(), &AppSettings::lastToolChanged, [&] { ++lastToolWrites; });
    state.setTool(ToolID::timers); // while closed: stored at once, does not open
    EXPECT_EQ(AppSettings::shared().lastTool(), ToolID::timers);
    EXPECT_FALSE(state.open());
    state.setTool(ToolID::timers); // the same tool is still written
    // One write for each setTool call, the repeated one included.
    EXPECT_EQ(lastToolWrites, 2);
    AppSettings::shared().setLastTool(ToolID::home);
}
