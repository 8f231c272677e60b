/*
 * Checks the month summary and the sales breakdowns. The summary takes one currency, sums the
 * current month day by day up to now, projects it to a full month and, if history reaches back far
 * enough, sets it against the same stretch of last month. Its delta, goalDay and progress work
 * from the stored fields, which is why some tests fill or change a summary by hand. SalesBreakdown
 * takes no time range: it groups the entries it is given by product or country and adds up net
 * amounts.
 */
#include "QuorvelKit/Revenue/SalesMonth.h"
#include "tests/QuorvelKit/Revenue/RevenueFixtures.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelTest::berlin;
using QuorvelTest::berlinTime;
using RevenueFixtures::usd;

namespace {

SalesMonthSummary summaryWith(std::int64_t monthToDate, std::int64_t pace, int day, int daysInMonth) {
    SalesMonthSummary s;
    s.monthToDate = monthToDate;
    s.pace = pace;
    s.day = day;
    s.daysInMonth = daysInMonth;
    return s;
}

} // namespace

TEST(SalesMonth, PaceTable) {
    struct Case {
        const char* name;
        Date now;
        std::vector<SalesEntry> entries;
        std::int64_t monthToDate;
        std::int64_t pace;
    };
    // Pace is the month so far times the days in the month, divided by the days elapsed but by no
    // less than one. At 00:30 on the 1st that is 5000 × 31 = 155,000; dividing by the true 1/48 of
    // a day would give 7,440,000.
    const Case cases[] = {
        // Within the first day the month so far is scaled up by the whole month.
        {"00:30 on the 1st",
         berlinTime(2025, 3, 1, 0, 30),
         {usd(berlinTime(2025, 3, 1, 0, 10), 5000)},
         5000,
         155'000},
        // 9.5 days elapsed in a 30-day month: 30 × 40,000 ÷ 9.5 = 126,315.8.
        {"noon on the 10th",
         berlinTime(2025, 4, 10, 12),
         {usd(berlinTime(2025, 4, 2), 30000), usd(berlinTime(2025, 4, 10, 11), 10000)},
         40000,
         126'316},
        {"nothing in", berlinTime(2025, 4, 10, 12), {}, 0, 0},
    };
    for (const auto& c : cases) {
        const auto s = SalesMonth::summary(c.entries, "USD", c.now, berlinTime(2025, 1, 1), berlin);
        EXPECT_EQ(s.monthToDate, c.monthToDate) << c.name;
        EXPECT_EQ(s.pace, c.pace) << c.name;
    }
}

TEST(SalesMonth, DaysCumulativeAndBounds) {
    const Date now = berlinTime(2025, 4, 10, 12);
    const std::vector<SalesEntry> entries{
        usd(berlinTime(2025, 4, 1), 1000), // the month's first moment
        usd(berlinTime(2025, 4, 3, 9), 500),
        usd(berlinTime(2025, 4, 3, 10), -200, false),   // a refund: lowers, not paid
        usd(now, 300),                                  // exactly now counts
        usd(now.adding(1), 9999),                       // a second later does not
        {berlinTime(2025, 4, 5), "EUR", 7000, true},    // another currency
        usd(berlinTime(2025, 3, 31, 23, 59, 59), 4444), // last month
    };
    SalesEntry lowerCase = usd(berlinTime(2025, 4, 5), 7000);
    lowerCase.currency = "usd"; // a code that differs only in case is another currency
    auto all = entries;
    all.push_back(lowerCase);
    const auto s = SalesMonth::summary(all, "USD", now, berlinTime(2025, 1, 1), berlin);
    EXPECT_EQ(s.currency, "USD");
    EXPECT_EQ(s.day, 10);
    EXPECT_EQ(s.daysInMonth, 30);
    // One running total per day up to today: day 2 repeats 1000 and day 3 adds 500 - 200. The
    // refund is in the sum but not among the three paid entries.
    EXPECT_EQ(s.cumulative,
              (std::vector<std::int64_t>{1000, 1000, 1300, 1300, 1300, 1300, 1300, 1300, 1300, 1600}));
    EXPECT_EQ(s.monthToDate, 1600);
    EXPECT_EQ(s.paid, 3);
    // Last month is listed to its end, all 31 days, not just up to the matching day.
    ASSERT_EQ(s.lastMonthCumulative.size(), 31u);
    EXPECT_EQ(s.lastMonthCumulative.back(), 4444);
    EXPECT_EQ(s.lastMonthTotal, 4444);
    EXPECT_EQ(s.lastMonthSoFar, 0); // 31 March is after the first 9.5 days of March
}

TEST(SalesMonth, LastMonthCoverage) {
    const Date now = berlinTime(2025, 3, 31, 12);
    const std::vector<SalesEntry> entries{usd(berlinTime(2025, 2, 1, 9), 100),
                                          usd(berlinTime(2025, 2, 28, 23), 200)};
    // History must reach last month's first day.
    const auto short_ = SalesMonth::summary(entries, "USD", now, berlinTime(2025, 2, 2), berlin);
    // One uncovered day at the start of February leaves the comparison unknown, since a partial
    // sum could make last month look too small.
    EXPECT_EQ(short_.lastMonthSoFar, std::nullopt);
    EXPECT_EQ(short_.lastMonthTotal, std::nullopt);
    EXPECT_TRUE(short_.lastMonthCumulative.empty());
    // On 31 March the comparison stops at the end of February.
    const auto full = SalesMonth::summary(entries, "USD", now, berlinTime(2025, 2, 1), berlin);
    EXPECT_EQ(full.lastMonthTotal, 300);
    EXPECT_EQ(full.lastMonthSoFar, 300);
    EXPECT_EQ(full.lastMonthCumulative.size(), 28u);
}

TEST(SalesMonth, ComparisonSameElapsedTime) {
    const Date now = berlinTime(2025, 4, 10, 12);
    const auto s =
        SalesMonth::summary({usd(berlinTime(2025, 3, 10, 11), 8000), usd(berlinTime(2025, 3, 10, 13), 500),
                             usd(berlinTime(2025, 4, 5), 10000)},
                            "USD", now, berlinTime(2025, 3, 1), berlin);
    // Noon on 10 April matches noon on 10 March: the 11:00 sale counts, the 13:00 one does not.
    // The delta is (10000 - 8000) / 8000, or 25 percent.
    EXPECT_EQ(s.lastMonthSoFar, 8000);
    EXPECT_DOUBLE_EQ(*s.delta(), 25.0);
    auto zero = s;
    // With nothing to divide by, the delta is absent, not zero or infinite.
    zero.lastMonthSoFar = 0;
    EXPECT_EQ(zero.delta(), std::nullopt);
}

TEST(SalesMonth, GoalDayAndProgress) {
    struct Case {
        const char* name;
        SalesMonthSummary s;
        std::int64_t goal;
        std::optional<int> day;
    };
    // The day comes from the whole month's rate, goal × days in month ÷ pace, rounded up and never
    // before today. Straight line: 50,000 × 31 ÷ 62,000 = 25. The fourth case gives 7.75, so day
    // 8, which is moved to today, the 20th. A pace below the goal, an empty month or a goal of 0
    // gives no day.
    const Case cases[] = {
        {"reached", summaryWith(60000, 150000, 12, 31), 50000, 12},
        {"not reachable", summaryWith(20000, 40000, 12, 31), 50000, std::nullopt},
        {"straight line", summaryWith(20000, 62000, 10, 31), 50000, 25},
        {"before today becomes today", summaryWith(40000, 200000, 20, 31), 50000, 20},
        {"after the month becomes its last day", summaryWith(1, 50000, 2, 31), 50000, 31},
        {"nothing in", summaryWith(0, 60000, 3, 31), 50000, std::nullopt},
        {"no goal", summaryWith(20000, 62000, 10, 31), 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.s.goalDay(c.goal), c.day) << c.name;
    // A goal of 0 yields 0 instead of a division, and progress may pass 1: 30,000 of 20,000 is
    // 1.5.
    EXPECT_EQ(summaryWith(30000, 0, 1, 30).progress(0), 0.0);
    EXPECT_EQ(summaryWith(30000, 0, 1, 30).progress(20000), 1.5);
}

TEST(SalesBreakdown, ProductsAndCountries) {
    const Date d = berlinTime(2025, 4, 1);
    std::vector<SalesEntry> entries{
        {d, "USD", 4900, true, "1", SalesEntry::Kind::sale, std::nullopt, "DE", "Pro"},
        {d, "USD", 4900, true, "2", SalesEntry::Kind::sale, std::nullopt, "US", "Basic"},
        {d, "USD", 1900, true, "3", SalesEntry::Kind::sale, std::nullopt, "US"},
        {d, "USD", 9900, false, "4", SalesEntry::Kind::sale, std::nullopt, "GB", "Team"},
        {d, "EUR", 9900, true, "5", SalesEntry::Kind::sale, std::nullopt, "FR", "Team"},
        {d, "USD", 1000, true, "6", SalesEntry::Kind::sale, std::nullopt, std::nullopt, "Pro"},
    };
    using Line = SalesBreakdown::Line;
    // Only paid USD entries count, which drops both Team sales. Pro is 4900 + 1000, and the sale
    // without a product goes under the label passed in. Lines run from the largest amount down.
    EXPECT_EQ(SalesBreakdown::products(entries, "USD", "Other"),
              (std::vector<Line>{{"Pro", 2, 5900}, {"Basic", 1, 4900}, {"Other", 1, 1900}}));
    // Countries have no such label: the 1000 sale without a country is left out.
    EXPECT_EQ(SalesBreakdown::countries(entries, "USD"),
              (std::vector<Line>{{"US", 2, 6800}, {"DE", 1, 4900}}));
    EXPECT_EQ(SalesBreakdown::products({}, "USD", "Other"), std::vector<Line>{});
}

TEST(SalesBreakdown, AmountThatWouldOverflowALineIsLeftOut) {
    const Date d = berlinTime(2025, 4, 1);
    const auto pro = [&](std::int64_t amount) {
        return SalesEntry{d,    "USD", amount, true, std::nullopt, SalesEntry::Kind::sale, std::nullopt,
                          "DE", "Pro"};
    };
    using Line = SalesBreakdown::Line;
    EXPECT_EQ(SalesBreakdown::products({pro(INT64_MAX), pro(1), pro(-5)}, "USD", "Other"),
              (std::vector<Line>{{"Pro", 2, INT64_MAX - 5}}));
    EXPECT_EQ(SalesBreakdown::countries({pro(INT64_MAX), pro(1)}, "USD"),
              (std::vector<Line>{{"DE", 1, INT64_MAX}}));
}

TEST(SalesBreakdown, Net) {
    const Date d = berlinTime(2025, 4, 1);
    // The seventh field is the net amount. It is added as it stands: 900 + 1800 = 2700, although
    // the second entry is unpaid and its amount negative.
    std::vector<SalesEntry> entries{{d, "USD", 1000, true, std::nullopt, std::nullopt, 900},
                                    {d, "USD", -2000, false, std::nullopt, std::nullopt, 1800},
                                    {d, "EUR", 5, true}};
    EXPECT_EQ(SalesBreakdown::net({}, "USD"), 0);
    EXPECT_EQ(SalesBreakdown::net(entries, "USD"), 2700);
    EXPECT_EQ(SalesBreakdown::net(entries, "GBP"), 0);
    entries.push_back({d, "USD", 5, true});
    // One USD entry without a net amount makes the sum unknown, while the EUR entry without one
    // did not matter. An overflow also gives no value here, where the breakdown lines would leave
    // the entry out.
    EXPECT_EQ(SalesBreakdown::net(entries, "USD"), std::nullopt);
    EXPECT_EQ(SalesBreakdown::net({{d, "USD", 1, true, std::nullopt, std::nullopt, INT64_MAX},
                                   {d, "USD", 1, true, std::nullopt, std::nullopt, 1}},
                                  "USD"),
              std::nullopt);
}

TEST(SalesBreakdown, Flag) {
    const std::string germany = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    const std::string usa = "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8";
    EXPECT_EQ(SalesBreakdown::flag("de"), germany);
    EXPECT_EQ(SalesBreakdown::flag("us"), usa);
    EXPECT_EQ(SalesBreakdown::flag("US"), usa);
    // Each letter becomes one regional indicator of four UTF-8 bytes and the digits are dropped,
    // so u1s reads as us and 12 as nothing.
    EXPECT_EQ(SalesBreakdown::flag("u1s"), usa);
    EXPECT_EQ(SalesBreakdown::flag(""), "");
    EXPECT_EQ(SalesBreakdown::flag("12"), "");
    EXPECT_EQ(SalesBreakdown::flag("AZ"), "\xF0\x9F\x87\xA6\xF0\x9F\x87\xBF"); // U+1F1E6 … U+1F1FF
    EXPECT_EQ(SalesBreakdown::flag("abc").size(), 12u);                        // no length check
}
