/*
 * Checks the three steps that lead to the provider on display: a stored string becomes a choice,
 * the install statuses give the list on offer, and the choice is then matched against that list.
 */
#include "QuorvelKit/AIUsage/AIUsageProviders.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

TEST(AIUsageProviders, ChoiceAndFallback) {
    using S = AILimitSnapshot::Status;
    EXPECT_EQ(AIUsageProviders::picked(std::nullopt), AIProvider::claude);
    EXPECT_EQ(AIUsageProviders::picked("codex"), AIProvider::codex);
    // The match is case-sensitive, so "Codex" falls back to claude just as a missing value does.
    EXPECT_EQ(AIUsageProviders::picked("Codex"), AIProvider::claude);
    EXPECT_EQ(AIUsageProviders::picked(""), AIProvider::claude);

    auto statuses = [](S claude, S codex) {
        // Captures by value, because the returned lambda outlives the parameters claude and codex.
        return [=](AIProvider p) {
            return AILimitSnapshot(p, p == AIProvider::claude ? claude : codex, {}, std::nullopt,
                                   std::nullopt, "", std::nullopt);
        };
    };
    using V = std::vector<AIProvider>;
    EXPECT_EQ(AIUsageProviders::offered(statuses(S::waiting, S::connected)),
              (V{AIProvider::claude, AIProvider::codex}));
    // needsConnect still counts as offered; only notInstalled drops a provider.
    EXPECT_EQ(AIUsageProviders::offered(statuses(S::needsConnect, S::notInstalled)), (V{AIProvider::claude}));
    EXPECT_EQ(AIUsageProviders::offered(statuses(S::notInstalled, S::waiting)), (V{AIProvider::codex}));
    EXPECT_EQ(AIUsageProviders::offered(statuses(S::notInstalled, S::notInstalled)), V{});

    // Codex stored but not installed: Claude Code shows; Codex comes back when offered.
    EXPECT_EQ(AIUsageProviders::shown(AIProvider::codex, {AIProvider::claude}), AIProvider::claude);
    EXPECT_EQ(AIUsageProviders::shown(AIProvider::codex, {AIProvider::claude, AIProvider::codex}),
              AIProvider::codex);
    EXPECT_EQ(AIUsageProviders::shown(AIProvider::claude, {AIProvider::codex}), AIProvider::codex);
    // With nothing on offer there is no fallback, so callers must handle nullopt.
    EXPECT_EQ(AIUsageProviders::shown(AIProvider::claude, {}), std::nullopt);
}
