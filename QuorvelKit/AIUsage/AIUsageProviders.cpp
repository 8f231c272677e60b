/*
 * Maps stored text to an agent, filters the fixed agent list by snapshot status, and settles which
 * offered agent is displayed.
 */
#include "QuorvelKit/AIUsage/AIUsageProviders.h"

#include <algorithm>

namespace QuorvelKit {

// MARK: Providers

AIProvider AIUsageProviders::picked(std::optional<std::string_view> stored) {
    if (stored)
        if (auto provider = aiProvider(*stored)) return *provider;
    return AIProvider::claude;
}

std::vector<AIProvider>
AIUsageProviders::offered(const std::function<AILimitSnapshot(AIProvider)>& snapshotFor) {
    std::vector<AIProvider> list;
    for (AIProvider provider : kAllAIProviders)
        if (snapshotFor(provider).status != AILimitSnapshot::Status::notInstalled) list.push_back(provider);
    return list;
}

// The list's order decides the fallback: with A and B offered and C picked, A is shown.
std::optional<AIProvider> AIUsageProviders::shown(AIProvider picked, const std::vector<AIProvider>& offered) {
    if (std::find(offered.begin(), offered.end(), picked) != offered.end()) return picked;
    if (offered.empty()) return std::nullopt;
    return offered.front();
}

} // namespace QuorvelKit
