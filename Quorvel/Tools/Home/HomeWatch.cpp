#include "Quorvel/Tools/Home/HomeWatch.h"
#include "Quorvel/Shell/ToolApi/ToolModule.h"

#include <algorithm>

namespace Quorvel {

using QuorvelKit::HomeWidget;

HomeWatch::HomeWatch(const ToolRegistry& tools) : tools_(tools) {}

HomeWatch::~HomeWatch() {
    disappear();
}

void HomeWatch::appear(std::span<const HomeWidget> chosen) {
    if (watching_) return;
    watching_ = true;
    for (HomeWidget widget : chosen) {
        const ToolModule* module = tools_.homeCardModule(widget);
        if (!module || !module->homeCard->appear) continue;
        module->homeCard->appear();
        // A viewer is counted only when its store can also release it, so
        // the release below always has its match; the release is kept, so a
        // module replaced meanwhile still gets back exactly what it gave.
        if (module->homeCard->disappear) counted_.push_back({widget, module->homeCard->disappear});
    }
}

void HomeWatch::disappear() {
    if (!watching_) return;
    watching_ = false;
    auto counted = std::move(counted_);
    counted_.clear();
    for (auto& entry : counted)
        entry.release();
}

bool HomeWatch::counts(HomeWidget widget) const {
    return std::any_of(counted_.begin(), counted_.end(),
                       [&](const Counted& c) { return c.widget == widget; });
}

} // namespace Quorvel
