#pragma once
// While the Home dashboard is on screen it keeps the stores behind its cards
// fresh: each card's tool says what Home's appearing starts (one more viewer
// of a periodic refresh, or one refresh now) and what its leaving stops.
#include "QuorvelKit/Catalogue/SettingsChoices.h"

#include <functional>
#include <span>
#include <vector>

namespace Quorvel {

class ToolRegistry;

// One appearance of Home. It remembers which viewers it counted when Home
// appeared and releases exactly those when Home goes, whatever the picker
// holds by then: a widget added while Home is shown is not released (it was
// never counted), and one removed meanwhile still is (it was), so no viewer
// count leaks and none goes negative.
class HomeWatch {
public:
    explicit HomeWatch(const ToolRegistry& tools);
    ~HomeWatch();
    HomeWatch(const HomeWatch&) = delete;
    HomeWatch& operator=(const HomeWatch&) = delete;

    // Home came on screen showing `chosen`, in the grid's order. A second
    // call without a disappear() in between changes nothing.
    void appear(std::span<const QuorvelKit::HomeWidget> chosen);
    // Home left the screen.
    void disappear();

    bool isWatching() const { return watching_; }
    // Whether this appearance counted a viewer of `widget`'s store.
    bool counts(QuorvelKit::HomeWidget widget) const;

private:
    struct Counted {
        QuorvelKit::HomeWidget widget;
        std::function<void()> release;
    };
    const ToolRegistry& tools_;
    bool watching_ = false;
    std::vector<Counted> counted_;
};

} // namespace Quorvel
