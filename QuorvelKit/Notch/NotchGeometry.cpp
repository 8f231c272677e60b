/*
 * Works out the closed notch, the open panel and the hover zone from one screen description,
 * holding no state. notch picks the closed size, which hotZone takes back as its closed argument,
 * while panel depends only on the screen and the user's preference.
 */
#include "QuorvelKit/Notch/NotchGeometry.h"

#include <algorithm>

namespace QuorvelKit {

namespace {
constexpr double kHousingWidth = 185; // a camera housing when the sides are unknown
constexpr double kMinNotchWidth = 120;
} // namespace

std::string_view label(PanelSize size) {
    switch (size) {
    case PanelSize::automatic:
        return "Automatic";
    case PanelSize::small:
        return "Small";
    case PanelSize::medium:
        return "Medium";
    case PanelSize::large:
        return "Large";
    }
    return "Automatic";
}

NotchMetrics NotchGeometry::notch(const ScreenInfo& screen, bool simulate) {
    const double width = screen.frame.width;
    if (screen.hasNotch()) {
        // Stands in for a side width the screen does not report, as if the housing were centred:
        // 1512 points wide gives 663.5 a side, leaving 185.
        const double side = (width - kHousingWidth) * 0.5;
        const double left = screen.auxiliaryLeftWidth.value_or(side);
        const double right = screen.auxiliaryRightWidth.value_or(side);
        return {{std::max(width - left - right, kMinNotchWidth), screen.safeAreaTop}, true};
    }
    if (simulate) return {kSimulated, true};
    // Clamped to 22 to 30 points: a hidden menu bar (0) gives 22, one of 20 gives 26.
    const double height = std::min(std::max(screen.menuBarHeight + 6, 22.0), 30.0);
    return {{kFloating.width, height}, false};
}

Size NotchGeometry::panel(const ScreenInfo& screen, PanelSize preference) {
    Size preferred;
    switch (preference) {
    case PanelSize::small:
        preferred = {640, 350};
        break;
    case PanelSize::medium:
        preferred = {720, 390};
        break;
    case PanelSize::large:
        preferred = {860, 450};
        break;
    case PanelSize::automatic:
        // A width of exactly 1800 still counts as a laptop.
        preferred = screen.frame.width <= kLaptopMaxWidth ? Size{690, 375} : Size{840, 440};
        break;
    }
    // A screen too small for any panel gives an empty one, never a negative size.
    return {std::max(std::min(preferred.width, screen.frame.width - 40), 0.0),
            std::max(std::min(preferred.height, screen.frame.height * 0.5), 0.0)};
}

Rect NotchGeometry::hotZone(const ScreenInfo& screen, Size closed) {
    const double width = closed.width + 40;
    // Even a closed size of zero height leaves a strip 14 points high to hover over.
    const double height = std::max(closed.height, 8.0) + 6;
    return {screen.frame.midX() - width / 2, screen.frame.maxY() - height, width, height};
}

} // namespace QuorvelKit
