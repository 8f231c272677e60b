#include "Quorvel/Shell/ToolApi/ToolModule.h"
#include "Quorvel/Tools/Home/HomeWatch.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Quorvel;
using QuorvelKit::ToolID;
using W = QuorvelKit::HomeWidget;

namespace {

// Viewer counts as the stores would keep them, and the order of the calls:
// the system sampler and the AI usage refresh count viewers, the weather,
// calendar and revenue stores refresh once.
struct Stores {
    int systemViewers = 0;
    int aiViewers = 0;
    std::vector<std::string> calls;
    ToolRegistry tools;

    Stores() {
        counted(W::system, ToolID::system, systemViewers, "system");
        counted(W::aiUsage, ToolID::aiUsage, aiViewers, "ai");
        refreshed(W::weather, ToolID::weather, "weather");
        refreshed(W::today, ToolID::calendar, "today");
        refreshed(W::revenue, ToolID::sales, "revenue");
    }
    void counted(W widget, ToolID id, int& viewers, std::string name) {
        ToolModule m;
        m.id = id;
        ToolModule::HomeCard card;
        card.widget = widget;
        card.appear = [this, &viewers, name] { ++viewers, calls.push_back(name + ".watch"); };
        card.disappear = [this, &viewers, name] { --viewers, calls.push_back(name + ".unwatch"); };
        m.homeCard = card;
        tools.add(m);
    }
    void refreshed(W widget, ToolID id, std::string name) {
        ToolModule m;
        m.id = id;
        ToolModule::HomeCard card;
        card.widget = widget;
        card.appear = [this, name] { calls.push_back(name + ".refresh"); };
        m.homeCard = card;
        tools.add(m);
    }
};

} // namespace

TEST(HomeWatch, WatchesTheChosenStoresInGridOrderAndReleasesThem) {
    Stores stores;
    HomeWatch watch(stores.tools);
    const std::vector<W> chosen{W::revenue, W::aiUsage, W::system, W::nowPlaying, W::today, W::weather};
    watch.appear(chosen);
    EXPECT_EQ(stores.calls, (std::vector<std::string>{"revenue.refresh", "ai.watch", "system.watch",
                                                      "today.refresh", "weather.refresh"}));
    watch.appear(chosen); // a repeated appearance counts nothing twice
    EXPECT_EQ(stores.systemViewers, 1);
    EXPECT_TRUE(watch.counts(W::system));
    EXPECT_FALSE(watch.counts(W::weather)) << "a refresh is no viewer";
    watch.disappear();
    watch.disappear();
    EXPECT_EQ(stores.systemViewers, 0);
    EXPECT_EQ(stores.aiViewers, 0);
}

TEST(HomeWatch, ReleasesWhatItCountedNotWhatThePickerHoldsNow) {
    // Picker changes while Home is on screen: removing the system card must
    // still release the sampler, adding the AI card must not release a
    // viewer that was never counted.
    Stores stores;
    std::vector<W> chosen{W::system, W::revenue};
    {
        HomeWatch watch(stores.tools);
        watch.appear(chosen);
        chosen = {W::revenue, W::aiUsage};
        watch.disappear();
    }
    EXPECT_EQ(stores.systemViewers, 0) << "the 2 s sampler would run forever";
    EXPECT_EQ(stores.aiViewers, 0) << "a count that was never taken must not be released";

    // The next appearance follows the new choice.
    HomeWatch watch(stores.tools);
    watch.appear(chosen);
    EXPECT_EQ(stores.systemViewers, 0);
    EXPECT_EQ(stores.aiViewers, 1);
}

TEST(HomeWatch, LeavingWithoutDisappearStillReleases) {
    Stores stores;
    {
        HomeWatch watch(stores.tools);
        watch.appear(std::vector<W>{W::system, W::aiUsage});
    }
    EXPECT_EQ(stores.systemViewers, 0);
    EXPECT_EQ(stores.aiViewers, 0);
}

TEST(HomeWatch, ToolsThatDoNotExistYetAreSkipped) {
    ToolRegistry none;
    HomeWatch watch(none);
    watch.appear(std::vector<W>{W::system, W::aiUsage, W::weather, W::today, W::revenue});
    EXPECT_FALSE(watch.counts(W::system));
    watch.disappear();
}
