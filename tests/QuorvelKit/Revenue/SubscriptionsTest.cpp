/*
 * Checks the arithmetic on subscription records: what one is worth per month, when it counts as
 * paying, and how a list of them becomes a summary for a given moment and calendar. The summary
 * settles on one currency, then draws monthly revenue, counts, plans, the list of changes and a
 * 90-day series from the records in it. The calendar decides where days and months begin, so the
 * tests fix both a time zone and a current time instead of reading the clock. Records are built
 * directly, without a parser, mostly through one helper with defaults.
 */
#include "QuorvelKit/Revenue/Subscriptions.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using QuorvelTest::at;
using Status = SubscriptionRecord::Status;
using Interval = SubscriptionRecord::Interval;
using ChangeKind = SubscriptionSummary::Change::Kind;

namespace {

// Builds a record billed once a month, so its amount is also its monthly value and expected sums
// can be read off the arguments. The values in the braces are matched by position, so their order
// must stay that of the record's constructor.
SubscriptionRecord monthly(std::string id, std::int64_t amount, Date created, Status status = Status::active,
                           std::optional<Date> cancelled = std::nullopt, std::string currency = "USD",
                           std::string plan = "Pro", std::string provider = "stripe") {
    return {std::move(id),
            std::move(provider),
            status,
            amount,
            currency,
            Interval::month,
            1,
            std::move(plan),
            created,
            cancelled};
}

} // namespace

TEST(SubscriptionRecord, MonthlyAndPaying) {
    const Date t = Date::fromUnix(1000);
    const Date before = Date::fromUnix(0);
    const Date after = Date::fromUnix(2000);
    // Each interval is brought to a month by way of a year: 12000 / 12 = 1000, 500 x 52 / 12 / 2 =
    // 1083.33, and 100 x 365 / 12 = 3041.67.
    EXPECT_DOUBLE_EQ(
        SubscriptionRecord("a", "stripe", Status::active, 12000, "usd", Interval::year, 1, "P", t).monthly(),
        1000);
    EXPECT_NEAR(
        SubscriptionRecord("a", "stripe", Status::active, 500, "usd", Interval::week, 2, "P", t).monthly(),
        1083.333333, 1e-6);
    EXPECT_NEAR(
        SubscriptionRecord("a", "stripe", Status::active, 100, "usd", Interval::day, 1, "P", t).monthly(),
        3041.666666, 1e-6);
    // The constructor normalises its input: a count below 1 becomes 1, which also keeps a count of
    // zero out of the division in monthly(), and the currency goes to upper case.
    const SubscriptionRecord normalised("a", "stripe", Status::active, 1, "usd", Interval::month, -3, "P", t);
    EXPECT_EQ(normalised.intervalCount, 1);
    EXPECT_EQ(normalised.currency, "USD");

    struct Case {
        Status status;
        std::optional<Date> cancelled;
        bool paying;
    };
    // Each record is created at 0 and asked about at t = 1000. A cancelled record with an end at
    // 2000 still pays, while an end at exactly 1000 no longer does, so the end is exclusive. A
    // past end outweighs an active status, and a cancelled record without an end date doesn't pay.
    const Case cases[] = {
        {Status::active, std::nullopt, true},   {Status::pastDue, std::nullopt, true},
        {Status::paused, std::nullopt, true},   {Status::trialing, std::nullopt, false},
        {Status::pending, std::nullopt, false}, {Status::cancelled, std::nullopt, false},
        {Status::cancelled, after, true},       {Status::cancelled, t, false},
        {Status::active, before, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monthly("a", 1, before, c.status, c.cancelled).paying(t), c.paying)
            << SubscriptionRecord::rawValue(c.status);
    EXPECT_FALSE(monthly("a", 1, after).paying(t)); // not yet created
    // The raw values use the enumerators' own spelling, not Stripe's words, so "past_due" is not
    // accepted here.
    EXPECT_EQ(SubscriptionRecord::statusFromRaw("pastDue"), Status::pastDue);
    EXPECT_EQ(SubscriptionRecord::statusFromRaw("past_due"), std::nullopt);
    EXPECT_EQ(SubscriptionRecord::intervalFromRaw("year"), Interval::year);
}

TEST(SubscriptionSummary, EmptyAndSingleTrialing) {
    const Calendar cal("Europe/Berlin");
    const Date now = at(cal, 2025, 3, 15, 12);
    // No records at all gives no summary, not one full of zeros.
    EXPECT_EQ(SalesSubscriptions::summary({}, now, cal), std::nullopt);
    // A lone trial still fixes the currency and gets a full series, but earns nothing. Nothing was
    // paying at the start of the month, so growth and churn have nothing to divide by and stay
    // empty.
    const auto s = SalesSubscriptions::summary(
        {monthly("t", 900, at(cal, 2025, 3, 1), Status::trialing, {}, "EUR")}, now, cal);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->currency, "EUR");
    EXPECT_EQ(s->mrr, 0);
    EXPECT_EQ(s->active, 0);
    EXPECT_EQ(s->trialing, 1);
    EXPECT_EQ(s->churn, std::nullopt);
    EXPECT_EQ(s->growth(), std::nullopt);
    EXPECT_EQ(s->series.size(), 90u);
}

TEST(SubscriptionSummary, MainCurrencyLeavesOthersOut) {
    const Calendar cal("Europe/Berlin");
    const Date now = at(cal, 2025, 3, 15, 12);
    const Date created = at(cal, 2025, 3, 1, 10);
    // EUR has the larger amount, 1500 against 1000, and becomes the main currency although USD
    // comes first in the list. The USD record is then left out of the totals, the plans and the
    // changes alike; nothing is converted.
    const auto s = SalesSubscriptions::summary({monthly("u", 1000, created, Status::active, {}, "USD"),
                                                monthly("e", 1500, created, Status::active, {}, "EUR")},
                                               now, cal);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->currency, "EUR");
    EXPECT_EQ(s->mrr, 1500);
    EXPECT_EQ(s->active, 1);
    EXPECT_EQ(s->newThisMonth, 1);
    ASSERT_EQ(s->plans.size(), 1u);
    EXPECT_EQ(s->plans[0].mrr, 1500);
    ASSERT_EQ(s->changes.size(), 1u);
    EXPECT_EQ(s->changes[0].subscription, "e");
}

TEST(SubscriptionSummary, RoundingPlansAndRunRate) {
    const Calendar cal("Europe/Berlin");
    const Date now = at(cal, 2025, 3, 15, 12);
    const Date created = at(cal, 2024, 1, 1);
    // The yearly plan is worth 11990 / 12 = 999.1666... a month. The run rate is taken from the
    // rounded total, 3007 x 12 = 36084, where the exact sum would give 36086.
    const auto s = SalesSubscriptions::summary(
        {monthly("m", 999, created, Status::active, {}, "USD", "Monthly"),
         SubscriptionRecord("y", "stripe", Status::active, 11990, "USD", Interval::year, 1, "Yearly",
                            created),
         // One plan name at two providers makes two plans.
         monthly("d", 999, created, Status::pastDue, {}, "USD", "Monthly", "dodo"),
         monthly("p", 10, created, Status::paused, {}, "USD", "Aardvark")},
        now, cal);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mrr, 999 + 999 + 999 + 10); // 3007.1666... rounds to 3007
    EXPECT_EQ(s->arr(), 3007 * 12);
    // Past due and paused records count as active, in line with paying().
    EXPECT_EQ(s->active, 4);
    ASSERT_EQ(s->plans.size(), 4u);
    // Equal MRR sorts by name, then provider; the yearly plan rounds on its own.
    EXPECT_EQ(s->plans[0].id(), "dodo|Monthly");
    EXPECT_EQ(s->plans[1].id(), "stripe|Monthly");
    EXPECT_EQ(s->plans[2], (SubscriptionSummary::Plan{"Yearly", "stripe", 999, 1}));
    // Plans go by monthly value first, largest at the top, so Aardvark with 10 comes last despite
    // its name.
    EXPECT_EQ(s->plans[3].name, "Aardvark");
    EXPECT_TRUE(s->changes.empty());
}

TEST(SubscriptionSummary, PlanTotalsAndCancellationsSaturate) {
    const Calendar cal("UTC");
    const Date now = at(cal, 2025, 3, 15);
    const Date created = at(cal, 2024, 1, 1);
    // Both plan sums leave the 64-bit range, one at each end, and must stop at the limit: signed
    // overflow is undefined in C++. Record e ended the day before now, so it makes a change but no
    // plan, and two plans remain.
    const auto s = SalesSubscriptions::summary(
        {monthly("a", INT64_MAX, created), monthly("b", INT64_MAX, created),
         monthly("c", INT64_MIN, created, Status::active, {}, "USD", "Refunds"),
         monthly("d", INT64_MIN, created, Status::active, {}, "USD", "Refunds"),
         monthly("e", INT64_MIN, created, Status::cancelled, at(cal, 2025, 3, 14), "USD", "Gone")},
        now, cal);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->plans.size(), 2u);
    EXPECT_EQ(s->plans[0], (SubscriptionSummary::Plan{"Pro", "stripe", INT64_MAX, 2}));
    EXPECT_EQ(s->plans[1], (SubscriptionSummary::Plan{"Refunds", "stripe", INT64_MIN, 2}));
    // A cancellation shows minus the monthly value; INT64_MIN has none and shows INT64_MAX.
    ASSERT_EQ(s->changes.size(), 1u);
    EXPECT_EQ(s->changes[0].kind, ChangeKind::cancelled);
    // Minus INT64_MIN would be 2^63, one more than INT64_MAX.
    EXPECT_EQ(s->changes[0].mrr, INT64_MAX);
}

TEST(SubscriptionSummary, MonthCountsChurnAndChanges) {
    const Calendar cal("Europe/Berlin");
    const Date now = at(cal, 2025, 3, 15, 12);
    // r1 and r2 pay at the start of March, so the month opens at 3000, and r1 alone pays now. That
    // makes growth (1000 - 3000) / 3000 = -66.67 % and churn 1 of 2, or 50 %. r3 was not there
    // when the month began, so its end is no churn. New are r3 and the trial r5; the pending r4
    // shows up in no count and no change.
    const std::vector<SubscriptionRecord> records{
        monthly("r1", 1000, at(cal, 2024, 6, 1)),
        // Started last year, ended yesterday: churned this month.
        monthly("r2", 2000, at(cal, 2024, 5, 1), Status::cancelled, at(cal, 2025, 3, 14, 9)),
        // Started and ended this month: new, not churned.
        monthly("r3", 500, at(cal, 2025, 3, 5), Status::cancelled, at(cal, 2025, 3, 10)),
        monthly("r4", 700, at(cal, 2025, 3, 14), Status::pending),
        monthly("r5", 300, at(cal, 2025, 3, 15, 9), Status::trialing),
    };
    const auto s = SalesSubscriptions::summary(records, now, cal);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mrr, 1000);
    EXPECT_EQ(s->mrrAtMonthStart, 3000);
    EXPECT_NEAR(*s->growth(), -66.6666667, 1e-6);
    EXPECT_EQ(s->active, 1);
    EXPECT_EQ(s->trialing, 1);
    EXPECT_EQ(s->newThisMonth, 2);
    EXPECT_EQ(s->cancelledThisMonth, 1);
    EXPECT_EQ(s->churn, 50.0);
    ASSERT_EQ(s->plans.size(), 1u);
    EXPECT_EQ(s->plans[0].count, 1);
    // Newest first. r3 appears twice, once for its end and once for its start, with opposite
    // amounts. The trial r5 is listed with its monthly value although it adds nothing to mrr.
    const std::vector<SubscriptionSummary::Change> changes{
        {ChangeKind::new_, "r5", "stripe", "Pro", 300, at(cal, 2025, 3, 15, 9)},
        {ChangeKind::cancelled, "r2", "stripe", "Pro", -2000, at(cal, 2025, 3, 14, 9)},
        {ChangeKind::cancelled, "r3", "stripe", "Pro", -500, at(cal, 2025, 3, 10)},
        {ChangeKind::new_, "r3", "stripe", "Pro", 500, at(cal, 2025, 3, 5)},
    };
    EXPECT_EQ(s->changes, changes);
    // The kind is part of the id because one subscription can have two changes, as r3 does.
    EXPECT_EQ(s->changes[0].id(), "new|r5");
    EXPECT_EQ(s->changes[1].id(), "cancelled|r2");
    // The last entry of the series is today and agrees with mrr.
    EXPECT_EQ(s->series.back(), 1000);
}

TEST(SubscriptionSummary, GrowthTable) {
    // growth() and arr() work from the fields alone, so no records are needed. A month start of
    // zero or below gives no percentage; going from 2000 to 2500 is 500 / 2000, or 25.
    SubscriptionSummary s;
    s.mrrAtMonthStart = 0;
    s.mrr = 500;
    EXPECT_EQ(s.growth(), std::nullopt);
    s.mrrAtMonthStart = 2000;
    s.mrr = 2500;
    EXPECT_EQ(s.growth(), 25.0);
    s.mrrAtMonthStart = -5;
    EXPECT_EQ(s.growth(), std::nullopt);
    s.mrr = INT64_MAX;
    EXPECT_EQ(s.arr(), INT64_MAX); // saturates
}

TEST(SubscriptionSummary, SeriesDaysAcrossDaylightSavingChange) {
    // New York moves its clocks forward on 9 March 2025: that day has 23 hours.
    const Calendar cal("America/New_York");
    const Date now = at(cal, 2025, 3, 20, 15);
    // The creation times sit close to midnight, where a day taken as 24 hours goes wrong. 24 hours
    // before the end of 9 March is 22:59:59 on 8 March, which would miss c at 23:30; 24 hours
    // after the start of 9 March is 01:00 on 10 March, which would let b in a day early. Days must
    // be stepped through the calendar.
    const std::vector<SubscriptionRecord> records{
        monthly("c", 10, at(cal, 2025, 3, 8, 23, 30)),
        monthly("a", 100, at(cal, 2025, 3, 9, 23, 30)),
        monthly("b", 1000, at(cal, 2025, 3, 10, 0, 0, 30)),
    };
    const auto s = SalesSubscriptions::summary(records, now, cal);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->series.size(), 90u);
    // Index 89 is 20 March; 12 days back is 8 March.
    EXPECT_EQ(s->series[76], 0);    // 7 March
    EXPECT_EQ(s->series[77], 10);   // 8 March, taken at 23:59:59
    EXPECT_EQ(s->series[78], 110);  // 9 March, the short day
    EXPECT_EQ(s->series[79], 1110); // 10 March
    EXPECT_EQ(s->series[89], 1110);
    // Index 0 is 89 days back, 21 December 2024.
    EXPECT_EQ(s->series[0], 0);
}

TEST(SubscriptionSummary, SeriesRisesFromTheDayOfCreation) {
    const Calendar cal("Europe/Berlin");
    const Date now = at(cal, 2025, 3, 15, 8);
    const auto s = SalesSubscriptions::summary({monthly("x", 1200, at(cal, 2025, 3, 5, 12))}, now, cal);
    ASSERT_TRUE(s);
    // 5 March is ten days before 15 March, and 89 - 10 = 79. The record starts at noon while now
    // is 08:00, so past days must be valued at their end: taken at 08:00, index 79 would still be
    // 0.
    for (int i = 0; i < 90; ++i)
        EXPECT_EQ(s->series[i], i >= 79 ? 1200 : 0) << i; // index 79 is 5 March
}
