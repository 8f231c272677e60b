/*
 * Fixes the order of the moments, which of them start switched on, and their raw names. The raw
 * name also serves as the id and must convert back to the same moment, so renaming one breaks that
 * link.
 */
#include "QuorvelKit/Voice/ProactiveMoment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QuorvelKit;

TEST(ProactiveMoment, DefaultSetIsTheFirstElevenInOrder) {
    std::vector<std::string> on;
    for (ProactiveMoment m : allCases<ProactiveMoment>())
        if (onByDefault(m)) on.emplace_back(raw(m));
    EXPECT_EQ(on, (std::vector<std::string>{"morningBrief", "agentDone", "aiLimit", "meetingSoon",
                                            "welcomeBack", "newSale", "focusDone", "limitReset", "rainSoon",
                                            "battery", "diskLow"}));
    EXPECT_EQ(allCases<ProactiveMoment>().size(), 15u);
    EXPECT_EQ(raw(allCases<ProactiveMoment>().back()), "breakNudge");
}

TEST(ProactiveMoment, RawValuesRoundTripExactly) {
    for (ProactiveMoment m : allCases<ProactiveMoment>()) {
        EXPECT_EQ(fromRaw<ProactiveMoment>(raw(m)), m);
        EXPECT_EQ(id(m), raw(m));
    }
    // Matching is exact: wrong case, a trailing space or a line break gives no moment instead of a
    // near match.
    for (const char* wrong : {"", "MorningBrief", "morningbrief", "runawayProcess ", "battery\n"})
        EXPECT_EQ(fromRaw<ProactiveMoment>(wrong), std::nullopt) << '"' << wrong << '"';
}
