#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "tests/support/TestAppSettings.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

TEST(NotchState, StartsOnTheLastToolAndStoresEveryToolShown) {
    TestAppSettings own;
    AppSettings& settings = own.settings;
    UserDefaults& defaults = own.defaults;
    settings.setLastTool(ToolID::weather);
    NotchState state(settings);
    EXPECT_EQ(state.tool(), ToolID::weather);
    EXPECT_FALSE(state.open());
    EXPECT_EQ(state.closed(), (QuorvelKit::Size{190, 30}));
    EXPECT_EQ(state.panel(), (QuorvelKit::Size{640, 320}));

    state.setTool(ToolID::timers); // while closed: stored at once, does not open
    EXPECT_EQ(settings.lastTool(), ToolID::timers);
    EXPECT_EQ(defaults.stringValue("lastTool"), QString("timers"));
    EXPECT_FALSE(state.open());

    // The same tool again still writes the key (here over a value changed
    // behind the store's back).
    defaults.set("lastTool", QString("home"));
    state.setTool(ToolID::timers);
    EXPECT_EQ(defaults.stringValue("lastTool"), QString("timers"));
}
