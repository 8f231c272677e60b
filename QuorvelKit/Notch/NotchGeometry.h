#pragma once
// The three sizes the notch lives by, from a description of one screen: the
// closed notch, the open panel and the hover zone at the top edge. All in
// points in the window system's global coordinates: origin at the bottom
// left of the primary screen, y growing upwards, so a screen's top edge is
// its frame's maximum y.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "QuorvelKit/Base/Geometry.h"
#include "QuorvelKit/Base/RawValue.h"

namespace QuorvelKit {

struct ScreenInfo {
    Rect frame;                                // the whole screen
    double safeAreaTop = 0;                    // height of a camera housing; 0 without one
    std::optional<double> auxiliaryLeftWidth;  // usable top strip left of the housing
    std::optional<double> auxiliaryRightWidth; // ... and right of it
    double menuBarHeight = 0;                  // 0 when hidden

    constexpr bool hasNotch() const { return safeAreaTop > 0; }
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

// The user's choice of open-panel size. `automatic` is stored as "auto".
enum class PanelSize : std::uint8_t { automatic, small, medium, large };

inline constexpr std::array<PanelSize, 4> kPanelSizes{PanelSize::automatic, PanelSize::small,
                                                      PanelSize::medium, PanelSize::large};

constexpr std::string_view raw(PanelSize size) {
    switch (size) {
    case PanelSize::automatic:
        return "auto";
    case PanelSize::small:
        return "small";
    case PanelSize::medium:
        return "medium";
    case PanelSize::large:
        return "large";
    }
    return "auto";
}

template <> constexpr std::span<const PanelSize> allCases<PanelSize>() {
    return kPanelSizes;
}

std::string_view label(PanelSize size);

struct NotchMetrics {
    Size closed;
    // True when the closed notch stands for a camera notch, real or
    // simulated; false for the floating notch.
    bool hardware = false;
    friend constexpr bool operator==(const NotchMetrics&, const NotchMetrics&) = default;
};

struct NotchGeometry {
    static constexpr Size kFloating{190, 30};  // also the closed size before the first layout
    static constexpr Size kSimulated{185, 32}; // a camera notch drawn on a screen without one
    static constexpr double kLaptopMaxWidth = 1800;

    // The closed notch; `simulate` asks for the simulated camera notch on a
    // screen without one (a real notch always wins).
    static NotchMetrics notch(const ScreenInfo& screen, bool simulate);
    // The open panel's size, clipped to the screen.
    static Size panel(const ScreenInfo& screen, PanelSize preference);
    // The hover rectangle of a closed notch of the given size: 20 points
    // beyond it on each side, 6 below it, hanging from the top edge.
    static Rect hotZone(const ScreenInfo& screen, Size closed);
};

} // namespace QuorvelKit
