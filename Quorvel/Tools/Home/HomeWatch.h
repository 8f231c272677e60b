#pragma once
// While the Home dashboard is on screen it keeps the stores behind its cards
// fresh: the system sampler and the AI-usage refresh count it as a viewer,
// and the weather, calendar and revenue stores refresh once.
#include "QuorvelKit/SettingsChoices.h"

#include <functional>
#include <span>

namespace Quorvel {

// How Home reaches the stores. Each store fills in its entries when it is
// created; an entry left empty means that store does not exist yet.
struct HomeStoreHooks {
    std::function<void()> systemShow;     // one more viewer of the 2 s sampler
    std::function<void()> systemHide;     // one fewer
    std::function<void()> aiUsageWatch;   // one more viewer of the 30 s refresh
    std::function<void()> aiUsageUnwatch; // one fewer
    std::function<void()> weatherRefresh; // fetch unless the report is fresh
    std::function<void()> todayRefresh;   // access, events and reminders again
    std::function<void()> revenueRefresh; // refresh when a provider is connected

    static HomeStoreHooks& shared();
};

// One appearance of Home. It remembers which viewers it counted when Home
// appeared and releases exactly those when Home goes, whatever the picker
// holds by then: a widget added while Home is shown is not released (it was
// never counted), and one removed meanwhile still is (it was), so no viewer
// count leaks and none goes negative.
class HomeWatch {
public:
    explicit HomeWatch(HomeStoreHooks& hooks = HomeStoreHooks::shared());
    ~HomeWatch();
    HomeWatch(const HomeWatch&) = delete;
    HomeWatch& operator=(const HomeWatch&) = delete;

    // Home came on screen showing `chosen`. A second call without a
    // disappear() in between changes nothing.
    void appear(std::span<const QuorvelKit::HomeWidget> chosen);
    // Home left the screen.
    void disappear();

    bool isWatching() const { return watching_; }
    bool countsSystem() const { return system_; }
    bool countsAIUsage() const { return aiUsage_; }

private:
    HomeStoreHooks& hooks_;
    bool watching_ = false;
    bool system_ = false;
    bool aiUsage_ = false;
};

} // namespace Quorvel
