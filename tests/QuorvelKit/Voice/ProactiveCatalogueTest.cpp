/*
 * Walks the whole list of proactive moments and checks the texts, symbols and priorities attached
 * to each. Collecting titles and symbols in sets turns a duplicate into a smaller count, so a new
 * moment needs its own wording and icon as well as updated totals here.
 */
#include "QuorvelKit/Voice/ProactiveMoment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace QuorvelKit;

// Every moment has words and an icon of its own, so a settings row or a
// card header never shows a blank or a twin.
TEST(ProactiveCatalogueTest, EveryMomentHasItsOwnTitleSymbolAndWords) {
    std::set<std::string_view> titles, symbols;
    for (ProactiveMoment moment : allCases<ProactiveMoment>()) {
        EXPECT_FALSE(detail(moment).empty()) << raw(moment);
        titles.insert(title(moment));
        symbols.insert(symbol(moment));
        // Only printable ASCII passes; a byte of a multi-byte character falls outside the range
        // whether char is signed or not.
        for (char c : std::string(title(moment)) + std::string(detail(moment)))
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << raw(moment);
    }
    EXPECT_EQ(titles.size(), 15u);
    EXPECT_EQ(symbols.size(), 15u);
    EXPECT_EQ(title(ProactiveMoment::runawayProcess), "App using a lot of CPU");
    EXPECT_EQ(
        detail(ProactiveMoment::morningBrief),
        "First time you open your computer after 5 am: yesterday's revenue, today's meetings, AI limits and "
        "weather. Mondays add last week.");
}

TEST(ProactiveCatalogueTest, PrioritiesRankAgentsFirstAndBreaksLast) {
    // Both starting bounds lie outside the priorities in use, so the first moment replaces them.
    int highest = 0, lowest = 1000;
    std::vector<std::string_view> at35;
    for (ProactiveMoment moment : allCases<ProactiveMoment>()) {
        highest = std::max(highest, priority(moment));
        lowest = std::min(lowest, priority(moment));
        if (priority(moment) == 35) at35.push_back(raw(moment));
    }
    EXPECT_EQ(highest, priority(ProactiveMoment::agentDone));
    EXPECT_EQ(highest, 90);
    EXPECT_EQ(lowest, priority(ProactiveMoment::breakNudge));
    EXPECT_EQ(lowest, 10);
    // These three share a priority, so their order here is the declaration order.
    EXPECT_EQ(at35, (std::vector<std::string_view>{"morningBrief", "welcomeBack", "eveningWrap"}));
    EXPECT_EQ(priority(ProactiveMoment::meetingSoon), 80);
    EXPECT_EQ(priority(ProactiveMoment::battery), 70);
}

} // namespace
