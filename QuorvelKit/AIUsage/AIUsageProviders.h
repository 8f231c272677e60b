#pragma once
// Which coding agent the AI Usage tool offers and shows.
#include "QuorvelKit/Agents/AILimits.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace QuorvelKit {

// Which agent the tool offers and shows.
struct AIUsageProviders {
    // The stored choice: the raw value of an agent; anything else, or
    // nothing, reads as Claude Code.
    static AIProvider picked(std::optional<std::string_view> stored);
    // The agents in their fixed order whose snapshot's status is anything
    // but notInstalled.
    static std::vector<AIProvider> offered(const std::function<AILimitSnapshot(AIProvider)>& snapshotFor);
    // The picked agent when it is offered, else the first offered one; none
    // when nothing is offered. The fallback is never stored.
    static std::optional<AIProvider> shown(AIProvider picked, const std::vector<AIProvider>& offered);
};

} // namespace QuorvelKit
