/*
 * Checks the day arithmetic behind the sales figures: how far back to fetch, how entries fall into
 * windows, days and periods, and how a period compares with the one before. Days are calendar days
 * in the zone passed in, here Berlin, so a day may last 23 hours. A window takes its start and
 * leaves out its end, and sums amounts per currency while counting paid entries apart. The last
 * tests cover the currency to show, the conversion from minor units and the sample series.
 */
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "tests/QuorvelKit/Revenue/RevenueFixtures.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelTest::berlin;
using QuorvelTest::berlinTime;
using RevenueFixtures::usd;

TEST(SalesDaily, FetchStartTable) {
    struct Case {
        Date now;
        Date start;
        int days;
    };
    // The start is the earlier of two midnights: the first of last month and 29 days before today.
    // The day count includes both ends: 1 February to 20 March 2025 is 28 + 20 = 48.
    const Case cases[] = {
        // Last month's start is earlier than 29 days back (19 February).
        {berlinTime(2025, 3, 20, 10), berlinTime(2025, 2, 1), 48},
        {berlinTime(2025, 1, 31, 23, 59), berlinTime(2024, 12, 1), 62},
        // 29 days back (31 January) is earlier than 1 February.
        {berlinTime(2025, 3, 1, 0, 30), berlinTime(2025, 1, 31), 30},
        {berlinTime(2025, 3, 15, 12), berlinTime(2025, 2, 1), 43},
        {berlinTime(2025, 3, 30, 12), berlinTime(2025, 2, 1), 58},
        // Leap year: 29 days before 1 March 2024 is 1 February.
        {berlinTime(2024, 3, 1, 12), berlinTime(2024, 2, 1), 30},
        // Across the spring DST change the start is still a midnight.
        {berlinTime(2025, 4, 10, 12), berlinTime(2025, 3, 1), 41},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SalesDaily::fetchStart(c.now, berlin), c.start) << berlin.dayKey(c.now);
        EXPECT_EQ(SalesDaily::fetchedDays(c.now, berlin), c.days) << berlin.dayKey(c.now);
    }
    EXPECT_EQ(SalesDaily::kHistoryDays, 30);
}

TEST(SalesDaily, SpanStartAndWindow) {
    const Date now = berlinTime(2025, 3, 20, 14);
    EXPECT_EQ(SalesDaily::start(1, now, berlin), berlinTime(2025, 3, 20));
    // A span of 0 days is treated as 1. Today is part of the span, so 7 days reach back six, to
    // the 14th.
    EXPECT_EQ(SalesDaily::start(0, now, berlin), berlinTime(2025, 3, 20));
    EXPECT_EQ(SalesDaily::start(7, now, berlin), berlinTime(2025, 3, 14));

    const Date from = berlinTime(2025, 3, 10), to = berlinTime(2025, 3, 11);
    const std::vector<SalesEntry> entries{usd(from, 1000),
                                          usd(to, 5000),
                                          usd(from.adding(60), -300, false),
                                          {from.adding(10), "EUR", 0, false},
                                          usd(from.adding(-1), 7)};
    // The entry at the end and the one a second before the start are both out; 1000 - 300 leaves
    // 700. The unpaid -300 changes the sum but not the paid count, and EUR stays in the result
    // with 0. In the overflow check that follows, the 1 on top of INT64_MAX is skipped altogether,
    // so the paid count is 2, not 3.
    EXPECT_EQ(SalesDaily::window(entries, from, to), (SalesWindow{{{"USD", 700}, {"EUR", 0}}, 1}));
    // An amount that would overflow its currency's sum is left out, not wrapped.
    EXPECT_EQ(SalesDaily::window({usd(from, INT64_MAX), usd(from, 1), usd(from, -5)}, from, to),
              (SalesWindow{{{"USD", INT64_MAX - 5}}, 2}));
}

TEST(SalesDaily, Buckets) {
    const Date now = berlinTime(2025, 3, 30, 14); // Berlin moves to summer time on 30 March 2025
    for (int days : {0, 1}) {
        const auto one = SalesDaily::bucket({}, days, now, berlin);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].day, berlinTime(2025, 3, 30));
    }
    const auto first = berlinTime(2025, 3, 24);
    const std::vector<SalesEntry> entries{
        usd(first, 100),                              // exactly at the first start
        usd(first.adding(-1), 1),                     // a moment earlier: ignored
        usd(berlinTime(2025, 3, 29, 23, 59), 200),    // the evening before the DST change
        usd(berlinTime(2025, 3, 30, 3), 300),         // the short day itself
        usd(berlinTime(2025, 3, 31, 9), 400),         // tomorrow: counted today
        usd(berlinTime(2025, 3, 27, 12), -50, false), // a refund lowers the day, not its paid count
        usd(berlinTime(2025, 3, 27, 13), 80),
    };
    const auto week = SalesDaily::bucket(entries, 7, now, berlin);
    ASSERT_EQ(week.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(week[static_cast<std::size_t>(i)].day, berlinTime(2025, 3, 24 + i)) << i;
    EXPECT_EQ(week[0], (SalesDay{first, {{"USD", 100}}, 1}));
    // A day without entries keeps its place with empty totals, not with a zero for some currency.
    EXPECT_EQ(week[1].totals, CurrencyTotals{});
    EXPECT_EQ(week[3], (SalesDay{berlinTime(2025, 3, 27), {{"USD", 30}}, 1}));
    EXPECT_EQ(week[5], (SalesDay{berlinTime(2025, 3, 29), {{"USD", 200}}, 1}));
    // 300 from the short day plus 400 dated tomorrow, since the last bucket takes later entries
    // too.
    EXPECT_EQ(week[6], (SalesDay{berlinTime(2025, 3, 30), {{"USD", 700}}, 2}));
}

TEST(SalesDaily, PeriodsAgainstThePreviousPeriod) {
    const Date now = berlinTime(2025, 3, 20, 14);
    const std::vector<SalesEntry> entries{
        usd(berlinTime(2025, 3, 20, 9), 1500),
        usd(berlinTime(2025, 3, 25), 100),          // future entries count
        usd(berlinTime(2025, 3, 19, 13, 59), 1000), // yesterday before 14:00
        usd(berlinTime(2025, 3, 19, 14, 0), 9999),  // yesterday at 14:00: after the comparison end
        usd(berlinTime(2025, 3, 12, 10), 400),      // the 7 days before this week
        usd(berlinTime(2025, 3, 13, 15), 7777),     // 7 days ago after 14:00: out
        usd(berlinTime(2025, 3, 14, 10), -100, false),
    };
    // The third argument is the number of days of history at hand. Today is set against yesterday
    // up to the same clock time, 14:00, so that a half-finished day is not measured against a full
    // one: (1600 - 1000) / 1000 is 60 percent.
    const auto today = SalesDaily::period(entries, 1, 30, now, berlin);
    EXPECT_EQ(today.totals, (CurrencyTotals{{"USD", 1600}}));
    EXPECT_EQ(today.paid, 2);
    EXPECT_EQ(today.previous, (CurrencyTotals{{"USD", 1000}}));
    EXPECT_DOUBLE_EQ(*today.delta("USD"), 60.0);

    // A 7-day comparison needs 14 days of history; with 13 the previous period is unknown, not
    // zero.
    EXPECT_EQ(SalesDaily::period(entries, 7, 13, now, berlin).previous, std::nullopt);
    const auto week = SalesDaily::period(entries, 7, 14, now, berlin);
    // This week: 14 … 20 March; before it: 7 March 00:00 up to 13 March 14:00.
    EXPECT_EQ(week.totals, (CurrencyTotals{{"USD", 1500 + 100 + 1000 + 9999 - 100}}));
    EXPECT_EQ(week.previous, (CurrencyTotals{{"USD", 400}}));
}

TEST(SalesDaily, DeltaTable) {
    struct Case {
        std::optional<CurrencyTotals> previous;
        CurrencyTotals current;
        std::optional<double> delta;
    };
    // A percentage needs a previous total above zero in the same currency. A currency missing from
    // the current period counts as 0, hence -100.
    const Case cases[] = {
        {std::nullopt, {{"USD", 10}}, std::nullopt},
        {CurrencyTotals{{"EUR", 10}}, {{"USD", 10}}, std::nullopt},
        {CurrencyTotals{{"USD", 0}}, {{"USD", 10}}, std::nullopt},
        {CurrencyTotals{{"USD", -10}}, {{"USD", 10}}, std::nullopt},
        {CurrencyTotals{{"USD", 1000}}, {{"USD", 1500}}, 50.0},
        {CurrencyTotals{{"USD", 1000}}, {}, -100.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ((SalesPeriod{c.current, 0, c.previous}.delta("USD")), c.delta);
}

TEST(SalesDaily, MainCurrencyAndMajor) {
    const Date d = berlinTime(2025, 3, 1);
    EXPECT_EQ(SalesDaily::mainCurrency({}), "USD");
    // One USD entry is enough for USD to win here, even at -500 against 9000 EUR.
    EXPECT_EQ(SalesDaily::mainCurrency({{d, "EUR", 9000, true}, {d, "USD", -500, false}}), "USD");
    // On equal sums EUR comes before GBP, although the GBP entry is listed first.
    EXPECT_EQ(SalesDaily::mainCurrency({{d, "GBP", 500, true}, {d, "EUR", 500, true}}), "EUR");
    EXPECT_EQ(SalesDaily::mainCurrency({{d, "CHF", -500, false}}), "CHF");
    // EUR must keep its lead: a sum wrapped past INT64_MAX would be negative and fall below 9 GBP.
    EXPECT_EQ(
        SalesDaily::mainCurrency({{d, "EUR", INT64_MAX, true}, {d, "EUR", 5, true}, {d, "GBP", 9, true}}),
        "EUR");

    // The number of decimals depends on the currency: none for JPY, in upper or lower case, two
    // for EUR and three for KWD.
    EXPECT_DOUBLE_EQ(SalesDaily::major(1234, "JPY"), 1234.0);
    EXPECT_DOUBLE_EQ(SalesDaily::major(1234, "jpy"), 1234.0);
    EXPECT_DOUBLE_EQ(SalesDaily::major(1234, "EUR"), 12.34);
    EXPECT_DOUBLE_EQ(SalesDaily::major(1234, "KWD"), 1.234);
}

TEST(SalesDaily, SampleSeries) {
    const Date now = berlinTime(2025, 3, 20, 7, 59);
    const auto a = SalesDaily::sample(now, berlin);
    EXPECT_EQ(a, SalesDaily::sample(now, berlin));
    ASSERT_FALSE(a.empty());
    for (const auto& e : a) {
        EXPECT_LT(e.date, berlinTime(2025, 3, 20)); // nothing yet on the last day before 08:00
        EXPECT_GE(e.date, berlinTime(2025, 2, 19, 8));
        if (e.kind == SalesEntry::Kind::refund) {
            EXPECT_EQ(e.amount, -2900);
            EXPECT_FALSE(e.paid);
        } else {
            EXPECT_TRUE(e.amount == 1900 || e.amount == 2900 || e.amount == 4900 || e.amount == 9900)
                << e.amount;
            EXPECT_TRUE(e.paid);
        }
        EXPECT_EQ(e.currency, "USD");
    }
    const auto refunds = std::count_if(a.begin(), a.end(), [](const auto& e) { return e.amount < 0; });
    EXPECT_EQ(refunds, 3); // days 4, 13 and 22
    // Later in the day the earlier days are unchanged and the last day fills.
    const auto evening = SalesDaily::sample(berlinTime(2025, 3, 20, 23), berlin);
    // This has to end the test when it fails, because std::equal reads as many entries from
    // evening as a holds.
    ASSERT_GT(evening.size(), a.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), evening.begin()));
    EXPECT_GE(evening.back().date, berlinTime(2025, 3, 20, 8));
}
