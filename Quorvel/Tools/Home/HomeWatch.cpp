#include "Quorvel/HomeWatch.h"
#include "QuorvelKit/HomeGrid.h"

namespace Quorvel {

using QuorvelKit::HomeGrid;
using QuorvelKit::HomeWidget;

HomeStoreHooks& HomeStoreHooks::shared() {
    static HomeStoreHooks hooks;
    return hooks;
}

HomeWatch::HomeWatch(HomeStoreHooks& hooks) : hooks_(hooks) {}

HomeWatch::~HomeWatch() {
    disappear();
}

void HomeWatch::appear(std::span<const HomeWidget> chosen) {
    if (watching_) return;
    watching_ = true;
    const auto has = [&](HomeWidget w) { return HomeGrid::isChosen(chosen, w); };
    // A viewer is counted only when its store could take the count, so the
    // release below always has a matching hook.
    if (has(HomeWidget::system) && hooks_.systemShow && hooks_.systemHide) {
        hooks_.systemShow();
        system_ = true;
    }
    if (has(HomeWidget::aiUsage) && hooks_.aiUsageWatch && hooks_.aiUsageUnwatch) {
        hooks_.aiUsageWatch();
        aiUsage_ = true;
    }
    if (has(HomeWidget::weather) && hooks_.weatherRefresh) hooks_.weatherRefresh();
    if (has(HomeWidget::today) && hooks_.todayRefresh) hooks_.todayRefresh();
    if (has(HomeWidget::revenue) && hooks_.revenueRefresh) hooks_.revenueRefresh();
}

void HomeWatch::disappear() {
    if (!watching_) return;
    watching_ = false;
    if (system_) hooks_.systemHide();
    if (aiUsage_) hooks_.aiUsageUnwatch();
    system_ = aiUsage_ = false;
}

} // namespace Quorvel
