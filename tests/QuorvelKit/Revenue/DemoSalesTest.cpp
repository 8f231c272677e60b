/*
 * Checks the generated demo data: sales, visitors, search figures and subscriptions, all worked
 * out from a given time and the Berlin calendar. The sales come as one list per provider, which
 * the helpers merge back into days by reading the number of days out of each ID. Expected values
 * are exact where the data is fixed or follows from a seed, and ranges where the amounts vary. The
 * seeded number sequence has a test of its own, as a changed draw alters what is built on it.
 */
#include "QuorvelKit/Revenue/DemoSales.h"
#include "QuorvelKit/Revenue/DemoSequence.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelTest::berlin;
using QuorvelTest::berlinTime;

namespace {

// "demo_<daysAgo>_<i>" → daysAgo; -1 for other ids.
int daysAgoOf(const SalesEntry& e) {
    // The ID must be set, as it is dereferenced unchecked.
    const std::string& id = *e.id;
    // Refund IDs start with "demo_" too and have to be sorted out first, because stoi would throw
    // on "refund".
    if (id.rfind("demo_", 0) != 0 || id.rfind("demo_refund_", 0) == 0) return -1;
    // In "demo_12_3" the next underscore is at 7, so the two characters from position 5 give 12.
    return std::stoi(id.substr(5, id.find('_', 5) - 5));
}

// Merges the providers and orders by time, which restores the running number of the sales within a
// day. Tests that read the n-th sale rely on times growing with that number.
std::vector<SalesEntry> ofDay(const std::map<std::string, std::vector<SalesEntry>>& lists, int daysAgo) {
    std::vector<SalesEntry> out;
    for (const auto& [provider, list] : lists)
        for (const auto& e : list)
            if (daysAgoOf(e) == daysAgo) out.push_back(e);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    return out;
}

std::int64_t sum(const std::vector<SalesEntry>& entries) {
    std::int64_t s = 0;
    for (const auto& e : entries)
        s += e.amount;
    return s;
}

} // namespace

TEST(DemoSequence, FirstDrawsOfTheSeeds) {
    // state ← state × 6364136223846793005 + 1442695040888963407 (mod 2^64); draw = state >> 33.
    struct Case {
        std::uint64_t seed;
        std::uint64_t draws[3];
    };
    const Case cases[] = {
        {24301, {2009503174, 1783258191, 912450580}},
        {54080, {1516367480, 2120109805, 2139025337}},
        {1461, {266207490, 1640857938, 1032990203}},
    };
    for (const auto& c : cases) {
        DemoSequence random(c.seed);
        for (auto expected : c.draws)
            EXPECT_EQ(random.next(), expected) << c.seed;
    }
    // Needs a fresh generator, since the loop above has used up draws of its own.
    DemoSequence unit(54080);
    EXPECT_DOUBLE_EQ(unit.unit(), 0.748); // 1516367480 mod 10000 = 7480
}

TEST(DemoSales, DeterministicWithBothProviders) {
    const Date now = berlinTime(2025, 3, 20, 10);
    const auto a = DemoData::sales(now, berlin);
    // The same time and calendar must give equal lists, so repeated calls cannot make the demo
    // figures jump.
    EXPECT_EQ(a, DemoData::sales(now, berlin));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(a.count("stripe") && a.count("dodo"));
    EXPECT_EQ(DemoData::kRevenueToday, 128400);
}

TEST(DemoSales, TodayIsTheSixteenFixedSales) {
    const Date now = berlinTime(2025, 3, 20, 10);
    const auto lists = DemoData::sales(now, berlin);
    const auto today = ofDay(lists, 0);
    // Must stop the test on a mismatch: the loop below uses the same index for the 16 countries.
    ASSERT_EQ(today.size(), 16u);
    EXPECT_EQ(sum(today), DemoData::kRevenueToday);
    std::int64_t stripeSum = 0, dodoSum = 0;
    int stripeCount = 0;
    const char* countries[] = {"US", "DE", "AU", "CA", "US", "GB", "IN", "US",
                               "NL", "JP", "FR", "GB", "US", "BR", "DE", "US"};
    for (std::size_t i = 0; i < today.size(); ++i) {
        const auto& e = today[i];
        EXPECT_EQ(*e.id, "demo_0_" + std::to_string(i));
        EXPECT_EQ(e.country, countries[i]) << i;
        // Every third sale goes to dodo: numbers 2, 5, 8, 11 and 14. That leaves 11 of the 16 for
        // stripe.
        const bool dodo = i % 3 == 2;
        const auto& list = lists.at(dodo ? "dodo" : "stripe");
        EXPECT_NE(std::find(list.begin(), list.end(), e), list.end()) << i;
        (dodo ? dodoSum : stripeSum) += e.amount;
        stripeCount += dodo ? 0 : 1;
        // Spread over the part of today that has passed (00:00 … 09:59).
        EXPECT_GE(e.date, berlinTime(2025, 3, 20));
        EXPECT_LT(e.date, now);
    }
    EXPECT_EQ(stripeCount, 11);
    // The two shares add up to the fixed revenue of the day, 82900 + 45500 = 128400.
    EXPECT_EQ(stripeSum, 82900);
    EXPECT_EQ(dodoSum, 45500);
}

TEST(DemoSales, EntryFieldsNetAndProducts) {
    const auto lists = DemoData::sales(berlinTime(2025, 3, 20, 10), berlin);
    struct Net {
        std::int64_t amount, stripe, dodo;
        const char* product;
    };
    // Amounts are in cents. The stripe column fits a fee of 2.9 % plus 30 cents, rounded: 1900 −
    // 85 = 1815. The dodo column is 92 % of the amount: 1748.
    const Net table[] = {{1900, 1815, 1748, "Starter"},
                         {2900, 2786, 2668, "Starter"},
                         {4900, 4728, 4508, "Pro"},
                         {9900, 9583, 9108, "Pro"},
                         {19900, 19293, 18308, "Team"}};
    int checked = 0;
    for (const auto& [provider, list] : lists) {
        for (const auto& e : list) {
            // Refunds have a negative amount and no row in the table.
            if (e.kind == SalesEntry::Kind::refund) continue;
            const auto row = std::find_if(std::begin(table), std::end(table),
                                          [&](auto& n) { return n.amount == e.amount; });
            ASSERT_NE(row, std::end(table)) << e.amount;
            EXPECT_EQ(e.net, provider == "dodo" ? row->dodo : row->stripe);
            EXPECT_EQ(e.product, row->product);
            EXPECT_TRUE(e.paid);
            EXPECT_EQ(e.currency, "USD");
            ++checked;
        }
    }
    // Shows that the loop really saw sales; with empty lists every check inside it would be
    // skipped.
    EXPECT_GT(checked, 300);
    const auto twoBack = ofDay(lists, 2);
    ASSERT_GE(twoBack.size(), 3u);
    EXPECT_EQ(*twoBack[2].id, "demo_2_2");
}

TEST(DemoSales, RefundsOnlyInStripe) {
    const auto lists = DemoData::sales(berlinTime(2025, 3, 20, 10), berlin);
    std::vector<std::string> ids;
    for (const auto& e : lists.at("stripe"))
        if (e.kind == SalesEntry::Kind::refund) {
            ids.push_back(*e.id);
            // A refund takes back the full amount without a fee, so net and amount are equal.
            EXPECT_EQ(e.amount, -2900);
            EXPECT_EQ(e.net, -2900);
            EXPECT_FALSE(e.paid);
            EXPECT_EQ(e.country, std::nullopt);
        }
    // The order of the list is compared as well, not just which refunds exist.
    EXPECT_EQ(ids, (std::vector<std::string>{"demo_refund_23", "demo_refund_11"}));
    for (const auto& e : lists.at("dodo"))
        EXPECT_EQ(e.kind, SalesEntry::Kind::sale);
}

TEST(DemoSales, DayTotalsYesterdayWeekendsAndFloor) {
    // 31 March: the history reaches back to 1 February, 58 days.
    const Date now = berlinTime(2025, 3, 31, 15);
    const auto lists = DemoData::sales(now, berlin);
    // Yesterday aims at a fixed total of 114600. Single sales of set prices rarely hit it exactly,
    // hence the range.
    const auto yesterday = sum(ofDay(lists, 1));
    EXPECT_GT(yesterday, 114600 - 1900);
    EXPECT_LE(yesterday, 114600 + 500);
    // From 32 days back the base is the floor of $600 (weekends 26 % lower),
    // times 0.9 … 1.1, split to within −1900 … +500 of that total.
    for (int daysAgo = 32; daysAgo < SalesDaily::fetchedDays(now, berlin); ++daysAgo) {
        // Steps by calendar days, because Berlin's clocks change on 30 March 2025. Subtracting 24
        // hours at a time would land at 23:00 of the day before.
        const Date day = berlin.addingDays(berlin.startOfDay(now), -daysAgo);
        const auto total = sum(ofDay(lists, daysAgo));
        if (berlin.isWeekend(day)) {
            EXPECT_LE(total, 48800 + 500) << berlin.dayKey(day);
            EXPECT_GT(total, 39900 - 1900) << berlin.dayKey(day);
        } else {
            EXPECT_LE(total, 66000 + 500) << berlin.dayKey(day);
            EXPECT_GT(total, 54000 - 1900) << berlin.dayKey(day);
        }
    }
}

TEST(DemoSales, SpanInTheFirstMinutes) {
    const Date now = berlinTime(2025, 3, 20, 0, 0, 30);
    const auto today = ofDay(DemoData::sales(now, berlin), 0);
    ASSERT_EQ(today.size(), 16u);
    int afterNow = 0;
    for (const auto& e : today) {
        EXPECT_LT(e.date, berlinTime(2025, 3, 20, 0, 1)); // all in the first minute
        afterNow += e.date > now ? 1 : 0;
    }
    // Thirty seconds after midnight the sales are still spread over a full minute, so some of them
    // lie ahead of now.
    EXPECT_GT(afterNow, 0);
    // Earlier days use the same part of their own day.
    for (const auto& e : ofDay(DemoData::sales(berlinTime(2025, 3, 20, 10), berlin), 5))
        EXPECT_LT(berlin.components(e.date).hour, 10);
}

TEST(DemoSales, Visitors) {
    struct Case {
        Date now;
        std::int64_t today;
    };
    // The figures fit 380 × hours / 22, cut to a whole number and held between 30 and 380: at 2:00
    // that is 34.5, so 34.
    const Case cases[] = {{berlinTime(2025, 3, 20, 0, 30), 30},
                          {berlinTime(2025, 3, 20, 11), 190},
                          {berlinTime(2025, 3, 20, 22), 380},
                          {berlinTime(2025, 3, 20, 23, 59), 380},
                          {berlinTime(2025, 3, 20, 2), 34}};
    for (const auto& c : cases) {
        const auto v = DemoData::visitors(c.now, berlin);
        EXPECT_EQ(v.size(), 6u);
        EXPECT_EQ(v.at(VisitorPeriod::today), c.today) << berlin.formatShortTime(c.now);
        EXPECT_EQ(v.at(VisitorPeriod::last7), c.today + 2030);
        // On the 20th there are 19 full days before today, each worth 343, plus today's count so
        // far.
        EXPECT_EQ(v.at(VisitorPeriod::month), 19 * 343 + c.today);
        EXPECT_EQ(v.at(VisitorPeriod::lastMonthSoFar), 19 * 306 + 300);
    }
    const auto first = DemoData::visitors(berlinTime(2025, 4, 1, 11), berlin);
    // On the first of a month no full day has passed, so the month is today alone.
    EXPECT_EQ(first.at(VisitorPeriod::month), first.at(VisitorPeriod::today));
    EXPECT_EQ(first.at(VisitorPeriod::lastMonthSoFar), 300);
    EXPECT_EQ(first.at(VisitorPeriod::yesterday), 352);
    EXPECT_EQ(first.at(VisitorPeriod::previous7), 2205);
}

TEST(DemoSales, Search) {
    const auto s = DemoData::search(berlinTime(2025, 3, 20, 10), berlin);
    EXPECT_EQ(s.size(), 4u);
    // Today has no search entry at all, so readers must not expect one for each period.
    EXPECT_EQ(s.count(VisitorPeriod::today), 0u);
    EXPECT_EQ(s.at(VisitorPeriod::last7), (SearchStats{1240, 41200, 12.4}));
    // The month's clicks and impressions grow with the day number, here 20: 3440 and 116800.
    EXPECT_EQ(s.at(VisitorPeriod::month), (SearchStats{172 * 20, 5840 * 20, 12.7}));
    EXPECT_EQ(s.at(VisitorPeriod::lastMonthSoFar), (SearchStats{151 * 20, 5310 * 20, 13.6}));
    EXPECT_EQ(SearchStats().ctr(), std::nullopt);
    EXPECT_DOUBLE_EQ(*(SearchStats{10, 200, std::nullopt}.ctr()), 5.0);
}

TEST(DemoSales, Subscriptions) {
    const Date now = berlinTime(2025, 3, 20, 10);
    const auto subs = DemoData::subscriptions(now, berlin);
    EXPECT_EQ(subs, DemoData::subscriptions(now, berlin));
    // Stops the test here, because the loop indexes up to 127.
    ASSERT_EQ(subs.size(), 128u);
    int yearly = 0, cancelled = 0, cancelledYearly = 0;
    std::vector<int> trialing;
    for (int i = 0; i < 128; ++i) {
        const auto& s = subs[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.id, "demo_sub_" + std::to_string(i));
        // Creation lies between one hour and 205 days plus one hour before now, so no record
        // starts in the future.
        EXPECT_LE(s.createdAt, now.adding(-3600));
        EXPECT_GE(s.createdAt, now.adding(-3600 - 205 * 86400.0));
        // The interval decides provider, price and plan together: yearly records belong to dodo
        // and the others to stripe.
        if (s.interval == SubscriptionRecord::Interval::year) {
            ++yearly;
            EXPECT_EQ(s.provider, "dodo");
            EXPECT_EQ(s.amount, 48000);
            EXPECT_EQ(s.plan, "Pro yearly");
        } else {
            EXPECT_EQ(s.provider, "stripe");
            EXPECT_EQ(s.amount, 1600);
        }
        if (s.status == SubscriptionRecord::Status::cancelled) {
            ++cancelled;
            cancelledYearly += s.interval == SubscriptionRecord::Interval::year ? 1 : 0;
            // Has to hold before the date is dereferenced. Records with another status must not
            // carry a cancellation date.
            ASSERT_TRUE(s.cancelledAt);
            EXPECT_LE(*s.cancelledAt, now.adding(-3600));
        } else {
            EXPECT_EQ(s.cancelledAt, std::nullopt);
        }
        if (s.status == SubscriptionRecord::Status::trialing) trialing.push_back(i);
    }
    EXPECT_EQ(yearly, 21);
    EXPECT_EQ(cancelled, 12);
    EXPECT_EQ(cancelledYearly, 2);
    // Positions are compared, not just their number, so reordering the records breaks this check.
    EXPECT_EQ(trialing, (std::vector<int>{7, 38, 100}));
    // The first record's creation follows from the first draw of seed 1461.
    EXPECT_EQ(subs[0].createdAt, now.adding(-3600 - (266207490 % 200) * 86400.0));
}
