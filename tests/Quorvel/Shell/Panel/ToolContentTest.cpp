/*
 * Checks how the panel's host follows the current tool: a tool change in the state makes the host
 * build the new view through the registry and drop the old one. A module may lend a viewer count,
 * which goes up while its view is on screen and down when the view is swapped, hidden or
 * destroyed. The count itself is tested last.
 */
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Shell/NotchState.h"
#include "Quorvel/Shell/Panel/ToolContent.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Foundation/ViewerCount.h"
#include "tests/support/TestAppSettings.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

namespace {

TEST(ToolContent, HostSwapsTheViewWithTheToolAndTheOldOneIsDiscarded) {
    TestAppSettings own;
    ToolRegistry tools;
    NotchState state(own.settings);
    QWidget window;
    window.resize(690, 375);
    auto* host = new ToolContentHost(state, tools, &window);
    host->resize(690, 375);
    window.show();
    // A QPointer turns null when its widget is destroyed, so the test can tell hidden from
    // deleted.
    QPointer<QWidget> first = host->current();
    ASSERT_FALSE(first.isNull());
    state.setTool(ToolID::weather);
    // It leaves the screen at once and goes, with its state, once the event
    // loop is back (the switch may come from inside one of its events).
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    // No event loop runs here, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(host->current()->geometry(), QRect(0, 0, 690, 375));
    EXPECT_EQ(own.settings.lastTool(), ToolID::weather);
}

TEST(ToolContent, AToolsViewCountsItselfAsAViewerWhileOnScreen) {
    ViewerCount watchers;
    ToolRegistry tools;
    ToolModule music;
    music.id = ToolID::nowPlaying;
    // The module holds only a pointer, so the count is declared first and outlives the host and
    // its views.
    music.viewers = &watchers;
    tools.add(music);
    TestAppSettings own;
    NotchState state(own.settings);
    QWidget window;
    auto* host = new ToolContentHost(state, tools, &window);
    window.show();

    state.setTool(ToolID::nowPlaying);
    EXPECT_EQ(watchers.count(), 1);
    state.setTool(ToolID::calendar);
    EXPECT_EQ(watchers.count(), 0);
    state.setTool(ToolID::nowPlaying);
    EXPECT_EQ(watchers.count(), 1);
    window.hide(); // the panel goes away: the view disappears
    EXPECT_EQ(watchers.count(), 0);
    window.show();
    EXPECT_EQ(watchers.count(), 1);
    // Deleting a child also detaches it from the window, so the window does not delete it twice.
    delete host;
    EXPECT_EQ(watchers.count(), 0);
}

TEST(ViewerCount, NeverGoesBelowZero) {
    ViewerCount count;
    std::vector<int> seen;
    QObject::connect(&count, &ViewerCount::changed, [&](int n) { seen.push_back(n); });
    count.appear();
    count.disappear();
    count.disappear(); // a second disappearance in a row
    EXPECT_EQ(count.count(), 0);
    count.appear();
    EXPECT_TRUE(count.watched());
    // The extra disappearance still reports 0 but leaves no debt: the next appearance gives 1, not
    // 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 1}));
}

} // namespace
