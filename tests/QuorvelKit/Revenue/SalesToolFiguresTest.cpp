/*
 * Checks the pure calculations behind the sales tool: which ranges are offered, the windows they
 * cover, and the texts and numbers shown for goals, days, changes and list rows. The current time
 * and the calendar are passed in as arguments, so results do not depend on the clock or zone of
 * the machine. Many cases sit on both sides of a threshold, or use NaN, infinity and huge values
 * that must not reach an integer conversion.
 */
#include "QuorvelKit/Revenue/SalesToolFigures.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QuorvelKit;
using QuorvelTest::utc;
using QuorvelTest::utcTime;

namespace {

// Gives the day a single USD total; the tests then change or erase that total in place to shape
// the series.
SalesDay day(Date date, std::int64_t usd) {
    return {date, {{"USD", usd}}, 1};
}

} // namespace

TEST(SalesToolFigures, RangesFallBackToTheMonthWhenTheChoiceIsNotOffered) {
    EXPECT_EQ(SalesRanges::offered(false).size(), 3u);
    EXPECT_EQ(SalesRanges::offered(true).back(), SalesRange::subscriptions);
    EXPECT_EQ(SalesRanges::effective(SalesRange::week, false), SalesRange::week);
    // A stored choice can outlive the condition that offered it, so it is checked again on use and
    // falls back to month, as does having no choice at all.
    EXPECT_EQ(SalesRanges::effective(SalesRange::subscriptions, false), SalesRange::month);
    EXPECT_EQ(SalesRanges::effective(SalesRange::subscriptions, true), SalesRange::subscriptions);
    EXPECT_EQ(SalesRanges::effective(std::nullopt, true), SalesRange::month);
    EXPECT_EQ(SalesRanges::fromRaw("yearly"), std::nullopt);
    // The raw names must survive a round trip for each listed case. Matching is exact, as the
    // refused "Goal" shows for the closed figures.
    for (SalesRange r : SalesRanges::kAllCases)
        EXPECT_EQ(SalesRanges::fromRaw(SalesRanges::rawValue(r)), r);
    EXPECT_EQ(SalesRanges::title(SalesRange::week), "7 days");
    EXPECT_EQ(SalesClosedFigures::fromRaw("goal"), SalesClosedFigure::goal);
    EXPECT_EQ(SalesClosedFigures::fromRaw("Goal"), std::nullopt);
    EXPECT_EQ(SalesClosedFigures::title(SalesClosedFigure::goal), "Goal %");
}

TEST(SalesToolFigures, GoalInMinorUnitsRefusesWhatCannotBeAnAmount) {
    struct Case {
        double goal;
        const char* currency;
        std::int64_t minor;
    };
    // The goal is scaled by the digits of its currency and then rounded: 1.2346 KWD is 1234.6 and
    // gives 1235, while JPY has no minor digits and 1234.5 rounds straight to 1235. A result of 0
    // stands for no goal, which is where negative, NaN and infinite input ends too. 9e16 dollars
    // is 9e18 cents and still fits below about 9.22e18.
    const Case cases[] = {
        {5000, "USD", 500'000},
        {12.125, "USD", 1213}, // half away from zero
        {0.004, "USD", 0},     // below one cent: no goal
        {0.005, "USD", 1},
        {1234.5, "JPY", 1235},
        {1.2346, "KWD", 1235},
        {0, "USD", 0},
        {-50, "USD", 0},
        {std::numeric_limits<double>::quiet_NaN(), "USD", 0},
        {std::numeric_limits<double>::infinity(), "USD", 0},
        {1e17, "USD", 0}, // 1e19 cents leaves the 64-bit range
        {9e16, "USD", 9'000'000'000'000'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SalesToolMath::goalMinor(c.goal, c.currency), c.minor) << c.goal;
}

// The row count is cut down to a whole number and held between 1 and 3: a height of 20 has no room
// for a row and still gives 1, and 1000 gives no more than 3.
TEST(SalesToolFigures, ListRowsFollowTheSideColumnHeight) {
    EXPECT_EQ(SalesToolMath::listRows(300, 0), 3);
    EXPECT_EQ(SalesToolMath::listRows(200, 0), 2);
    EXPECT_EQ(SalesToolMath::listRows(150, 0), 1);
    EXPECT_EQ(SalesToolMath::listRows(20, 0), 1);
    EXPECT_EQ(SalesToolMath::listRows(1000, 0), 3);
    EXPECT_EQ(SalesToolMath::listRows(300, 98), 2); // ((300 − 98 − 10) × 0.5 − 46) / 19 = 2.6
    // NaN slips through ordinary comparisons, and converting it to an integer is undefined, so it
    // needs its own way to the minimum.
    EXPECT_EQ(SalesToolMath::listRows(std::numeric_limits<double>::quiet_NaN(), 0), 1);
    EXPECT_EQ(SalesToolMath::listReserve(true, false, false, false), 98);
    EXPECT_EQ(SalesToolMath::listReserve(false, false, true, true), 0);
    // The third flag adds 18 to the 98 reserved here, but reserves nothing when the first two are
    // off, as the line above shows.
    EXPECT_EQ(SalesToolMath::listReserve(false, true, true, true), 116);
    EXPECT_EQ(SalesToolMath::listReserve(false, true, false, true), 98);
}

TEST(SalesToolFigures, RelativeTimeTable) {
    // Eight in the morning leaves room for the one-hour case to stay on the same calendar day.
    const Date now = utcTime(2025, 3, 9, 8, 0);
    struct Case {
        Date date;
        Date now;
        const char* text;
    };
    // Units are cut, not rounded, so 3599 seconds is still 59 minutes. Below one hour the minutes
    // win even across midnight; from there on the calendar day decides, so 23:00 seen at 08:00
    // reads "Yesterday" and not nine hours ago.
    const Case cases[] = {
        {now.adding(-59), now, "now"},
        {now.adding(300), now, "now"}, // in the future
        {now.adding(-60), now, "1m ago"},
        {now.adding(-3599), now, "59m ago"},
        {now.adding(-3600), now, "1h ago"},
        {utcTime(2025, 3, 8, 23, 50), utcTime(2025, 3, 9, 0, 20), "30m ago"}, // minutes before days
        {utcTime(2025, 3, 8, 23, 0), now, "Yesterday"},
        {utcTime(2025, 3, 7, 12, 0), now, "Mar 7"},
        {utcTime(2024, 11, 3, 12, 0), now, "Nov 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SalesToolMath::relativeTime(c.date, c.now, utc), c.text);
    // The short date is English whatever the user's locale.
    EXPECT_EQ(SalesToolMath::relativeTime(utcTime(2024, 12, 3), now, Calendar("UTC", 2, "de_DE")), "Dec 3");
}

TEST(SalesToolFigures, GoalLineSaysReachedBelowPaceOrTheDay) {
    SalesMonthSummary s;
    s.currency = "USD";
    s.day = 10;
    s.daysInMonth = 31;
    s.monthToDate = 100'000;
    // Matches the other fields: 100,000 in 10 days is 10,000 a day, times 31 days. The summary is
    // filled by hand, so these numbers must be kept in step when one changes.
    s.pace = 310'000;
    const Date now = utcTime(2025, 3, 10, 12);
    // Meeting the goal exactly counts as reached. The next goal, 400,000, lies above the pace of
    // 310,000, so no date within the month can be named.
    EXPECT_EQ(SalesToolMath::goalText(s, 100'000, now, utc), "Goal reached");
    EXPECT_EQ(SalesToolMath::goalText(s, 400'000, now, utc), "Below goal pace");
    // 200,000 at 10,000 a day: the 20th.
    EXPECT_EQ(SalesToolMath::goalText(s, 200'000, now, utc), "Goal by ~Mar 20");
}

TEST(SalesToolFigures, DayStatsAverageTowardZeroAndTheFirstBestDay) {
    const Date d0 = utcTime(2025, 3, 3);
    std::vector<SalesDay> days;
    for (int i = 0; i < 7; ++i)
        days.push_back(day(utc.addingDays(d0, i), 0));
    auto stats = SalesToolMath::dayStats(days, "USD");
    EXPECT_EQ(stats.average, 0);
    EXPECT_FALSE(stats.best); // no best day without money

    days[2].totals["USD"] = 700;
    days[5].totals["USD"] = 700;
    days[6].totals["USD"] = 1;
    // The key must really be gone; the 1 set just before ensures there is something to erase.
    days[6].totals.erase("USD"); // a day without the currency counts as 0
    stats = SalesToolMath::dayStats(days, "USD");
    // 1400 over all seven days, including those without money, is 200.
    EXPECT_EQ(stats.average, 200);
    ASSERT_TRUE(stats.best);
    // Best is an index into the days. Days 2 and 5 both have 700, and the earlier one wins the
    // tie.
    EXPECT_EQ(*stats.best, 2u);

    days[0].totals["USD"] = -1500; // refunds outweigh: the average goes below 0 toward zero
    stats = SalesToolMath::dayStats(days, "USD");
    // Rounding down would give -15 instead.
    EXPECT_EQ(stats.average, -14); // -100 / 7
    // An empty list must not lead to a division by zero.
    EXPECT_TRUE(SalesToolMath::dayStats({}, "USD").average == 0);
}

TEST(SalesToolFigures, GoalRingTexts) {
    struct Case {
        double progress;
        const char* text;
        std::int64_t percent;
    };
    // The switch to a multiplier looks at the progress itself, not the rounded percentage: 9.996
    // shows "1000%" while 10 shows ×10. The multiplier is cut, so 12.7 becomes ×12, though
    // ringPercent still says 1270. Huge progress is capped at 9.2e18, just under the 64-bit limit,
    // before it becomes an integer.
    const Case cases[] = {
        {0, "0%", 0},
        {0.456, "46%", 46},
        {1.5, "150%", 150},
        {2.5, "250%", 250},
        {9.996, "1000%", 1000},
        {10, "\u00D710", 1000},
        {12.7, "\u00D712", 1270},
        {-0.2, "-20%", -20},
        {std::numeric_limits<double>::quiet_NaN(), "0%", 0},
        {1e300, "\u00D79200000000000000000", 9'200'000'000'000'000'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SalesToolMath::ringValueText(c.progress), c.text) << c.progress;
        EXPECT_EQ(SalesToolMath::ringPercent(c.progress), c.percent) << c.progress;
    }
}

TEST(SalesToolFigures, WindowsOfEachRange) {
    const Date now = utcTime(2025, 3, 31, 15);
    EXPECT_EQ(SalesToolMath::rangeStart(SalesRange::today, now, utc), utcTime(2025, 3, 31));
    // Seven calendar days including today, the 25th to the 31st.
    EXPECT_EQ(SalesToolMath::rangeStart(SalesRange::week, now, utc), utcTime(2025, 3, 25));
    EXPECT_EQ(SalesToolMath::rangeStart(SalesRange::month, now, utc), utcTime(2025, 3, 1));
    EXPECT_EQ(SalesToolMath::previousSalesWindow(SalesRange::today, now, utc),
              std::make_pair(utcTime(2025, 3, 30), utcTime(2025, 3, 31)));
    // The end is exclusive and equals the start of the current window, so the two neither overlap
    // nor leave a gap.
    EXPECT_EQ(SalesToolMath::previousSalesWindow(SalesRange::week, now, utc),
              std::make_pair(utcTime(2025, 3, 18), utcTime(2025, 3, 25)));
    // The 31st against a 28-day February: all of February.
    EXPECT_EQ(SalesToolMath::previousSalesWindow(SalesRange::month, now, utc),
              std::make_pair(utcTime(2025, 2, 1), utcTime(2025, 3, 1)));
    // Ten days into March compare with the first ten days of February, hence the exclusive end on
    // the 11th.
    EXPECT_EQ(SalesToolMath::previousSalesWindow(SalesRange::month, utcTime(2025, 3, 10, 9), utc),
              std::make_pair(utcTime(2025, 2, 1), utcTime(2025, 2, 11)));
    EXPECT_EQ(SalesToolMath::visitorPeriods(SalesRange::today).second, VisitorPeriod::yesterday);
    // Search figures use last7 even for today, while visitors are compared with yesterday.
    EXPECT_EQ(SalesToolMath::searchPeriods(SalesRange::today).first, VisitorPeriod::last7);
}

TEST(SalesToolFigures, ChangeTexts) {
    EXPECT_EQ(SalesToolMath::pointsText(2.5 - 3.1), "\u2193 0.6 pt");
    // No change takes the upward arrow. The arrow carries the sign, so the number beside it has
    // none.
    EXPECT_EQ(SalesToolMath::pointsText(0), "\u2191 0.0 pt");
    // The leading space lets the text be appended directly to a figure.
    EXPECT_EQ(SalesToolMath::changeText(12.4), " \u219112%");
    EXPECT_EQ(SalesToolMath::changeText(-50), " \u219350%");
    // A net of zero is shown, whereas an unknown net drops that part of the line.
    EXPECT_EQ(SalesToolMath::paidLine(0, 0, "USD"), "0 paid \u00B7 net $0.00");
    EXPECT_EQ(SalesToolMath::paidLine(3, std::nullopt, "USD"), "3 paid");
}
