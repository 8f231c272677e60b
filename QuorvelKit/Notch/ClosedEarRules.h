#pragma once
// What the ears beside the closed notch show and where a click on them
// leads, by the closed-notch style.
#include "QuorvelKit/Catalogue/ToolCatalogue.h"

#include <span>

namespace QuorvelKit {

enum class Ear { left, right };

// A click on an ear shows `tool`; `withLimitProvider` asks the AI Usage
// tool to show the provider of the limit the ear shows first.
struct EarTap {
    ToolID tool = ToolID::home;
    bool withLimitProvider = false;
    friend constexpr bool operator==(const EarTap&, const EarTap&) = default;
};

// What an ear draws.
enum class EarContent { agentBadge, revenue, limit, liveLeft, liveRight };

struct ClosedEarRules {
    static constexpr double kEarWidth = 78; // each side; both widen the notch by 156

    // The left ear carries the agent's emoji (and its tap leads to AI Usage).
    static bool showsAgent(ClosedStyle style);
    static EarContent content(ClosedStyle style, Ear ear);
    // Where a click leads; a retired tool gives way to Home.
    static EarTap tap(ClosedStyle style, Ear ear, std::span<const ToolID> retired = kRetiredTools);
};

} // namespace QuorvelKit
