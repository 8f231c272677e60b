#include "Quorvel/AppSettings.h"
#include "Quorvel/NotchState.h"
#include "Quorvel/ToolContent.h"
#include "Quorvel/ViewerCount.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelKit::ToolID;

namespace {

TEST(ToolContent, EveryToolHasAViewAndARegisteredBuilderWins) {
    for (ToolID tool : QuorvelKit::kAllTools) {
        std::unique_ptr<QWidget> view(ToolContent::view(tool));
        ASSERT_NE(view, nullptr) << QuorvelKit::raw(tool);
    }
    ToolContent::setBuilder(ToolID::converter, [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName("converterView");
        return w;
    });
    std::unique_ptr<QWidget> view(ToolContent::view(ToolID::converter));
    EXPECT_EQ(view->objectName(), "converterView");
    ToolContent::setBuilder(ToolID::converter, {});
}

TEST(ToolContent, HostSwapsTheViewWithTheToolAndTheOldOneIsDiscarded) {
    AppSettings::shared().setLastTool(ToolID::home);
    NotchState state;
    QWidget window;
    window.resize(690, 375);
    auto* host = new ToolContentHost(state, &window);
    host->resize(690, 375);
    window.show();
    QPointer<QWidget> first = host->current();
    ASSERT_FALSE(first.isNull());
    state.setTool(ToolID::weather);
    EXPECT_TRUE(first.isNull()); // its state goes with it
    EXPECT_EQ(host->current()->geometry(), QRect(0, 0, 690, 375));
    EXPECT_EQ(AppSettings::shared().lastTool(), ToolID::weather);
    AppSettings::shared().setLastTool(ToolID::home);
}

TEST(ToolContent, NowPlayingViewCountsItselfAsAWatcherWhileOnScreen) {
    ViewerCount& watchers = ToolContent::nowPlayingWatchers();
    const int start = watchers.count();
    AppSettings::shared().setLastTool(ToolID::home);
    NotchState state;
    QWidget window;
    auto* host = new ToolContentHost(state, &window);
    window.show();

    state.setTool(ToolID::nowPlaying);
    EXPECT_EQ(watchers.count(), start + 1);
    state.setTool(ToolID::calendar);
    EXPECT_EQ(watchers.count(), start);
    state.setTool(ToolID::nowPlaying);
    EXPECT_EQ(watchers.count(), start + 1);
    window.hide(); // the panel goes away: the view disappears
    EXPECT_EQ(watchers.count(), start);
    window.show();
    EXPECT_EQ(watchers.count(), start + 1);
    delete host;
    EXPECT_EQ(watchers.count(), start);
    AppSettings::shared().setLastTool(ToolID::home);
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
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 1}));
}

} // namespace
