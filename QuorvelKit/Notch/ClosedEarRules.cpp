/*
 * Decides what each ear shows and which tool a tap on it opens, from the closed style alone apart
 * from the list of retired tools. `content` and `tap` branch on the same styles, so a new style
 * needs a look at both.
 */
#include "QuorvelKit/Notch/ClosedEarRules.h"

#include <algorithm>

namespace QuorvelKit {

bool ClosedEarRules::showsAgent(ClosedStyle style) {
    return style == ClosedStyle::agentRevenue || style == ClosedStyle::agentLimit;
}

EarContent ClosedEarRules::content(ClosedStyle style, Ear ear) {
    if (ear == Ear::left) return showsAgent(style) ? EarContent::agentBadge : EarContent::liveLeft;
    switch (style) {
    case ClosedStyle::agentRevenue:
        return EarContent::revenue;
    case ClosedStyle::agentLimit:
        return EarContent::limit;
    // Takes in every style without a right-ear content of its own.
    default:
        return EarContent::liveRight;
    }
}

EarTap ClosedEarRules::tap(ClosedStyle style, Ear ear, std::span<const ToolID> retired) {
    EarTap result;
    if (ear == Ear::left) {
        result.tool = showsAgent(style) ? ToolID::aiUsage : ToolID::nowPlaying;
    } else if (style == ClosedStyle::agentRevenue) {
        result.tool = ToolID::sales;
    } else if (style == ClosedStyle::agentLimit) {
        result = {ToolID::aiUsage, true};
    } else {
        result.tool = ToolID::timers;
    }
    // Checked last, so it covers all branches. The flag is reset too, or the agent limit's `true`
    // would go along to the home tool.
    if (std::find(retired.begin(), retired.end(), result.tool) != retired.end())
        result = {ToolID::home, false};
    return result;
}

} // namespace QuorvelKit
