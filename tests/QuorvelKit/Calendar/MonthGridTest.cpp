/*
 * Lays a month out as whole weeks of day cells, heads the columns with weekday letters, and words
 * an event's time relative to now. The calendar passed in supplies time zone, first weekday and
 * locale, so the same month gives different grids and headings. The grid checks watch for midnight
 * starts and unbroken days where the clocks change. The wording checks sit on the exact seconds
 * where one phrase gives way to the next.
 */
#include "QuorvelKit/Calendar/MonthGrid.h"
#include "tests/support/TestTimes.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

using QuorvelTest::at;

TEST(MonthGrid, ShapesForSundayAndMondayFirstWeeks) {
    // `leading` counts the cells before the 1st, and `cells` is the total, filled up to whole
    // weeks. March 2026 starts on a Sunday: Monday-first it has 6 leading cells, and 6 + 31 = 37
    // grows to 42, while Sunday-first 0 + 31 grows to 35. A firstWeekday of 1 means Sunday and 2
    // means Monday.
    const struct {
        int year, month, firstWeekday, leading, cells;
    } cases[] = {
        {2021, 2, 2, 0, 28},                      // 28-day February starting on a Monday
        {2021, 2, 1, 1, 35}, {2026, 3, 2, 6, 42}, // 31 days starting on a Sunday, Monday-first
        {2026, 3, 1, 0, 35},                      // the same month, Sunday-first
        {2026, 4, 2, 2, 35},                      // 30 days starting on a Wednesday
        {2015, 2, 1, 0, 28},                      // February 2015 starts on a Sunday
    };
    for (const auto& c : cases) {
        const Calendar cal("UTC", c.firstWeekday);
        // Noon on the 15th is passed so that the grid has to find the start of the month itself.
        const auto cells = MonthGrid::cells(at(cal, c.year, c.month, 15, 12), cal);
        EXPECT_EQ(MonthGrid::leadingDays(at(cal, c.year, c.month, 15, 12), cal), c.leading)
            << c.year << "-" << c.month;
        // The size must be right before the cells are indexed below.
        ASSERT_EQ(int(cells.size()), c.cells) << c.year << "-" << c.month;
        for (int i = 0; i < c.leading; ++i)
            EXPECT_FALSE(cells[size_t(i)].inMonth);
        EXPECT_TRUE(cells[size_t(c.leading)].inMonth);
        EXPECT_EQ(cal.components(cells[size_t(c.leading)].date).day, 1);
        // The index counts from the calendar's own first weekday, so the first cell has index 0
        // for Sunday-first and Monday-first alike.
        EXPECT_EQ(cal.weekdayIndex(cells[0].date), 0);
    }
}

TEST(MonthGrid, CellsStartAtMidnightAcrossDaylightSaving) {
    // Berlin moves its clocks on 29 March 2026 and 25 October 2026.
    for (int month : {3, 10}) {
        const Calendar cal("Europe/Berlin", 2);
        const auto cells = MonthGrid::cells(at(cal, 2026, month, 10, 12), cal);
        ASSERT_FALSE(cells.empty());
        int inMonth = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const auto c = cal.components(cells[i].date);
            // The days of the change last 23 and 25 hours. Stepping by 86,400 seconds would move
            // the later cells off midnight.
            EXPECT_EQ(c.hour, 0) << month << " cell " << i;
            EXPECT_EQ(c.minute, 0);
            if (i > 0) {
                // Catches a day that is repeated or skipped, which the hour check alone would let
                // through.
                EXPECT_EQ(cal.daysBetween(cells[i - 1].date, cells[i].date), 1);
            }
            inMonth += cells[i].inMonth;
        }
        // March and October both have 31 days, so one number serves both rounds.
        EXPECT_EQ(inMonth, 31);
    }
}

TEST(MonthGrid, WeekdayHeadingsFollowTheFirstWeekday) {
    const auto sunday = MonthGrid::weekdaySymbols(Calendar("UTC", 1, "en_US"));
    // The letters come from the calendar's locale and the order from its first weekday, here
    // Sunday.
    EXPECT_EQ(sunday, (std::vector<std::string>{"S", "M", "T", "W", "T", "F", "S"}));
    const auto monday = MonthGrid::weekdaySymbols(Calendar("UTC", 2, "de_DE"));
    EXPECT_EQ(monday, (std::vector<std::string>{"M", "D", "M", "D", "F", "S", "S"}));
}

TEST(EventTime, DescribeTable) {
    const Calendar cal("UTC", 1, "en_US");
    const Date ten = at(cal, 2026, 3, 5, 10), eleven = at(cal, 2026, 3, 5, 11);
    // "Now" covers the start but not the end: at eleven the row already shows the plain range. The
    // countdown applies to the last hour before the start and drops part minutes, so 3,599 seconds
    // give 59 min and 3,600 give the range again.
    const struct {
        Date start, end;
        bool allDay;
        Date now;
        const char* text;
    } cases[] = {
        {ten, eleven, true, ten, "All day"},
        {ten, eleven, false, ten, "Now \u00B7 until 11:00\u202FAM"},
        {ten, eleven, false, eleven, "10:00\u202FAM \u2013 11:00\u202FAM"},
        {ten, eleven, false, ten.adding(-30), "In a moment"},
        {ten, eleven, false, ten.adding(-300), "In 5 min"},
        {ten, eleven, false, ten.adding(-3599), "In 59 min"},
        {ten, eleven, false, ten.adding(-3600), "10:00\u202FAM \u2013 11:00\u202FAM"},
        // A zero-length event that just passed is over, not coming up.
        {ten, ten, false, ten.adding(20), "10:00\u202FAM \u2013 10:00\u202FAM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventTime::describe(c.start, c.end, c.allDay, c.now, cal), c.text) << c.text;
    // The German locale changes how clock times are written, here to 24 hours, but the phrases
    // stay English.
    EXPECT_EQ(EventTime::describe(ten, eleven, false, ten.adding(-300), Calendar("UTC", 2, "de_DE")),
              "In 5 min");
    EXPECT_EQ(EventTime::describe(ten, eleven, false, eleven, Calendar("UTC", 2, "de_DE")),
              "10:00 \u2013 11:00");
}
