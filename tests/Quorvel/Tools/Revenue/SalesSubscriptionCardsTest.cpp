// The subscription cards' figures from a fixed summary: MRR, ARR, the
// change this month, the count blocks, the plans' share bar and the
// latest changes.
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Tools/Revenue/SalesSubscriptionCards.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelKit;
using QuorvelTest::utc;

namespace {

// Early morning on purpose of the ages below: a change 30 hours old falls on the previous day, and
// one 60 hours old falls on March 17.
const Date kNow = *utc.date({2025, 3, 20, 8, 0, 0});

SubscriptionSummary summary() {
    SubscriptionSummary s;
    s.currency = "USD";
    s.mrr = 123456;
    s.mrrAtMonthStart = 100000;
    s.active = 42;
    s.trialing = 0;
    s.newThisMonth = 0;
    s.cancelledThisMonth = 2;
    s.churn = std::nullopt;
    // Each plan is name, provider, monthly amount in cents and a count, so Pro's 3000 stands for
    // $30.00.
    s.plans = {{"Pro", "stripe", 3000, 30}, {"Team", "dodo", 1000, 4}};
    using Kind = SubscriptionSummary::Change::Kind;
    // Changes go in newest first, 30 hours apart and each 2 minutes further back: i = 0 is 120
    // seconds old, i = 1 is 30 h 2 min old. Even ones are new and odd ones cancelled with a
    // negative amount; i = 0 carries a zero amount and i = 1 the only "dodo", so rows can be told
    // apart.
    for (int i = 0; i < 7; ++i)
        s.changes.push_back({i % 2 ? Kind::cancelled : Kind::new_, "sub_" + std::to_string(i),
                             i == 1 ? "dodo" : "stripe", "Pro", i % 2 ? -2900 : (i == 0 ? 0 : 2900),
                             kNow.adding(-3600.0 * 30 * i - 120)});
    return s;
}

} // namespace

TEST(SalesSubscriptionCards, FiguresOfTheSummary) {
    const SubscriptionSummary s = summary();
    EXPECT_EQ(SalesSubscriptionsCard::mrrText(s), "$1,234.56");
    // A year is twelve times the MRR: 123456 × 12 = 1481472 cents, or $14,814.72, shortened to one
    // decimal of a thousand.
    EXPECT_EQ(SalesSubscriptionsCard::arrText(s), "ARR $14.8k");
    // (123456 − 100000) / 100000 is 23.456 percent.
    EXPECT_NEAR(*SalesSubscriptionsCard::growth(s), 23.456, 1e-9);
    SubscriptionSummary flat = s;
    flat.mrrAtMonthStart = 0;
    // With nothing at the month's start there is no base to divide by, so growth is empty rather
    // than zero or infinite.
    EXPECT_FALSE(SalesSubscriptionsCard::growth(flat));

    auto stats = SalesSubscriptionsCard::stats(s);
    ASSERT_EQ(stats.size(), 4u); // no trials: no Trials block
    EXPECT_EQ(stats[1].value, "+0");
    EXPECT_EQ(stats[1].color, Palette::up());
    EXPECT_EQ(stats[2].value, "\u22122");
    EXPECT_EQ(stats[2].color, Palette::down());
    // An unknown churn reads as a dash, while a churn of 0 further down reads "0.0%"; the two must
    // stay distinct.
    EXPECT_EQ(stats[3].value, "\u2014");

    SubscriptionSummary other = s;
    other.cancelledThisMonth = 0;
    other.churn = 0;
    other.trialing = 3;
    stats = SalesSubscriptionsCard::stats(other);
    ASSERT_EQ(stats.size(), 5u);
    // With no cancellations the block drops the down colour for the plain text colour.
    EXPECT_EQ(stats[2].color, Palette::text());
    EXPECT_EQ(stats[3].value, "0.0%");
    EXPECT_EQ(stats[4].label, "Trials");
    other.churn = 2.5;
    EXPECT_EQ(SalesSubscriptionsCard::stats(other)[3].value, "2.5%");
}

TEST(SalesSubscriptionCards, ShareBarDividesByEveryPlan) {
    using Plan = SubscriptionSummary::Plan;
    // 4 of the 204 points go to spacing, leaving 200: 3000 of 4000 gives 150 and 1000 of 4000
    // gives 50.
    const auto two = SalesPlansCard::shareWidths({{"A", "stripe", 3000, 1}, {"B", "dodo", 1000, 1}}, 204);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_DOUBLE_EQ(two[0], 150);
    EXPECT_DOUBLE_EQ(two[1], 50);
    const std::vector<Plan> four = {
        {"A", "stripe", 4000, 1}, {"B", "stripe", 3000, 1}, {"C", "dodo", 2000, 1}, {"D", "dodo", 1000, 1}};
    // Only three plans get a segment, but the total still holds all four: 100 usable points × 9000
    // / 10000 = 90.
    const auto listed = SalesPlansCard::shareWidths(four, 104);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_DOUBLE_EQ(listed[0] + listed[1] + listed[2], 90); // short by the fourth plan's share
    // A plan with no revenue still gets a segment 3 wide, so it stays visible.
    EXPECT_DOUBLE_EQ(SalesPlansCard::shareWidths({{"Z", "stripe", 0, 1}, {"Y", "stripe", 100, 1}}, 104)[0],
                     3);
    EXPECT_TRUE(SalesPlansCard::shareWidths({}, 100).empty());
    EXPECT_DOUBLE_EQ(SalesPlansCard::shareWidths({{"Z", "stripe", 0, 1}}, 104)[0],
                     3); // a total below 2 counts as 1
}

TEST(SalesSubscriptionCards, ChangesListTheFourNewest) {
    const auto rows = SalesChangesCard::rows(summary(), kNow, utc);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].kind, "New");
    EXPECT_EQ(rows[0].amount, "+$0.00"); // a zero amount reads "+"
    EXPECT_EQ(rows[0].time, "2m ago");
    EXPECT_EQ(rows[1].kind, "Cancelled");
    EXPECT_EQ(rows[1].amount, "\u2212$29.00");
    EXPECT_EQ(rows[1].provider, "dodo");
    EXPECT_EQ(rows[1].time, "Yesterday");
    // The third change is 60 h 2 min old, which is 19:58 on March 17, too old for a relative
    // wording.
    EXPECT_EQ(rows[2].time, "Mar 17");
    SubscriptionSummary none = summary();
    none.changes.clear();
    EXPECT_TRUE(SalesChangesCard::rows(none, kNow, utc).empty());
}
