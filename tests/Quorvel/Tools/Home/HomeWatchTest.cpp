#include "Quorvel/HomeWatch.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Quorvel;
using W = QuorvelKit::HomeWidget;

namespace {

// Viewer counts as the stores would keep them, and the order of the calls.
struct Stores {
    int systemViewers = 0;
    int aiViewers = 0;
    std::vector<std::string> calls;
    HomeStoreHooks hooks{
        [this] { ++systemViewers, calls.push_back("system.show"); },
        [this] { --systemViewers, calls.push_back("system.hide"); },
        [this] { ++aiViewers, calls.push_back("ai.watch"); },
        [this] { --aiViewers, calls.push_back("ai.unwatch"); },
        [this] { calls.push_back("weather.refresh"); },
        [this] { calls.push_back("today.refresh"); },
        [this] { calls.push_back("revenue.refresh"); },
    };
};

} // namespace

TEST(HomeWatch, WatchesTheChosenStoresInOrderAndReleasesThem) {
    Stores stores;
    HomeWatch watch(stores.hooks);
    const std::vector<W> chosen{W::revenue, W::aiUsage, W::system, W::nowPlaying, W::today, W::weather};
    watch.appear(chosen);
    EXPECT_EQ(stores.calls, (std::vector<std::string>{"system.show", "ai.watch", "weather.refresh",
                                                      "today.refresh", "revenue.refresh"}));
    watch.appear(chosen); // a repeated appearance counts nothing twice
    EXPECT_EQ(stores.systemViewers, 1);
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
        HomeWatch watch(stores.hooks);
        watch.appear(chosen);
        chosen = {W::revenue, W::aiUsage};
        watch.disappear();
    }
    EXPECT_EQ(stores.systemViewers, 0) << "the 2 s sampler would run forever";
    EXPECT_EQ(stores.aiViewers, 0) << "a count that was never taken must not be released";

    // The next appearance follows the new choice.
    HomeWatch watch(stores.hooks);
    watch.appear(chosen);
    EXPECT_EQ(stores.systemViewers, 0);
    EXPECT_EQ(stores.aiViewers, 1);
}

TEST(HomeWatch, LeavingWithoutDisappearStillReleases) {
    Stores stores;
    {
        HomeWatch watch(stores.hooks);
        watch.appear(std::vector<W>{W::system, W::aiUsage});
    }
    EXPECT_EQ(stores.systemViewers, 0);
    EXPECT_EQ(stores.aiViewers, 0);
}

TEST(HomeWatch, StoresThatDoNotExistYetAreSkipped) {
    HomeStoreHooks none;
    HomeWatch watch(none);
    watch.appear(std::vector<W>{W::system, W::aiUsage, W::weather, W::today, W::revenue});
    EXPECT_FALSE(watch.countsSystem());
    watch.disappear();
}
