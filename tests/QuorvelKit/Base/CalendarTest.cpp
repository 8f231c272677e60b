/*
 * Checks Calendar's civil-date arithmetic, formatting and day keys against instants built by
 * utc(), which works out UTC seconds by integer arithmetic alone. Most tests turn a UTC instant
 * into local fields or a local boundary and compare it with a hand-worked UTC value, often on days
 * when New York or Berlin changes its clocks. The last test instead sweeps thousands of instants
 * and uses an ICU GregorianCalendar as the reference.
 */
#include "QuorvelKit/Base/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

using QuorvelKit::Calendar;
using QuorvelKit::Date;
using QuorvelKit::DateComponents;

namespace {

// UTC instant of a civil date-time, computed without ICU so the tests do not
// check the calendar against itself.
Date utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    // January and February count as the end of the previous year, so the leap day becomes the last
    // day of a year and needs no special case below.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down instead:
    // year -1 gives era -1, not 0. That keeps yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of the year counted from 1 March. With March as month 0, (153 * month + 2) / 5 gives the
    // days before that month: 0 for March, 31 for April, 306 for January.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the day count from 1 March of year 0 to 1
    // January 1970. For 10 March 2024, era is 5, yoe 24, doy 9 and doe 8775, which gives 730485 +
    // 8775 - 719468 = 19792 days.
    const long long days = era * 146097 + doe - 719468;
    return Date::fromUnix(static_cast<double>(days * 86400 + hh * 3600 + mm * 60 + ss));
}

constexpr double kHour = 3600;

} // namespace

// The reference epoch is 1 January 2001 UTC, 978307200 seconds after the Unix one. The last line
// checks utc() itself against a literal, since the other tests rest on it.
TEST(Calendar, DateConvertsBetweenUnixAndReferenceSeconds) {
    EXPECT_EQ(Date::fromReference(0).unixSeconds, 978307200.0);
    EXPECT_EQ(Date::fromUnix(978307260.5).referenceSeconds(), 60.5);
    EXPECT_EQ(utc(2024, 3, 10, 7, 30).unixSeconds, 1710055800.0);
}

TEST(Calendar, ComponentsInFixedZones) {
    struct Case {
        const char* zone;
        Date date;
        DateComponents expected;
    };
    // The seventh field is the weekday with Sunday as 1, so Tuesday 5 March 2024 has 3. Fractions
    // round down, not toward zero: -0.25 belongs to the last second of 1969.
    const Case cases[] = {
        {"UTC", utc(2024, 3, 5, 19, 7, 9), {2024, 3, 5, 19, 7, 9, 3}},
        {"UTC", Date::fromUnix(-1), {1969, 12, 31, 23, 59, 59, 4}},
        {"UTC", Date::fromUnix(-0.25), {1969, 12, 31, 23, 59, 59, 4}},
        {"America/New_York", utc(2024, 3, 5, 19, 7), {2024, 3, 5, 14, 7, 0, 3}},
        // The spring-forward day: 02:00 EST jumps to 03:00 EDT.
        {"America/New_York", utc(2024, 3, 10, 6, 59, 59), {2024, 3, 10, 1, 59, 59, 1}},
        {"America/New_York", utc(2024, 3, 10, 7, 0), {2024, 3, 10, 3, 0, 0, 1}},
        {"America/New_York", utc(2024, 3, 10, 19, 0), {2024, 3, 10, 15, 0, 0, 1}},
        // The fall-back day: 01:30 happens twice.
        {"America/New_York", utc(2024, 11, 3, 5, 30), {2024, 11, 3, 1, 30, 0, 1}},
        {"America/New_York", utc(2024, 11, 3, 6, 30), {2024, 11, 3, 1, 30, 0, 1}},
        {"America/New_York", utc(2024, 11, 3, 23, 0), {2024, 11, 3, 18, 0, 0, 1}},
        {"Europe/Berlin", utc(2024, 3, 31, 1, 0), {2024, 3, 31, 3, 0, 0, 1}},
        {"Europe/Berlin", utc(2024, 10, 26, 22, 30), {2024, 10, 27, 0, 30, 0, 1}},
        {"Europe/Berlin", utc(2024, 10, 27, 1, 30), {2024, 10, 27, 2, 30, 0, 1}},
        {"Europe/Berlin", utc(2024, 12, 31, 23, 0), {2025, 1, 1, 0, 0, 0, 4}},
    };
    for (const auto& c : cases) {
        Calendar calendar(c.zone);
        EXPECT_EQ(calendar.components(c.date), c.expected) << c.zone << " " << c.date.unixSeconds;
    }
}

// date() returns an optional, and comparing it with a plain Date also fails when it is empty.
TEST(Calendar, DateFromComponentsHandlesGapsRepeatsAndRollover) {
    Calendar ny("America/New_York");
    // 02:30 does not exist on 10 March: it moves forward by the hour.
    EXPECT_EQ(ny.date({2024, 3, 10, 2, 30, 0}), utc(2024, 3, 10, 7, 30));
    // 01:30 on 3 November happens twice: the first (EDT) pass is taken.
    EXPECT_EQ(ny.date({2024, 11, 3, 1, 30, 0}), utc(2024, 11, 3, 5, 30));
    // Out-of-range fields roll over; the weekday field is ignored.
    EXPECT_EQ(ny.date({2024, 13, 1, 0, 0, 0, 5}), utc(2025, 1, 1, 5));
    // Day 0 of March is the last day of February, here the 29th; 12:00 EST is 17:00 UTC.
    EXPECT_EQ(ny.date({2024, 3, 0, 12, 0, 0}), utc(2024, 2, 29, 17));
    // Minute -1 borrows from the hour and on through the year: 23:59 EST on 31 December 2023,
    // which is 04:59 UTC on 1 January.
    EXPECT_EQ(ny.date({2024, 1, 1, 0, -1, 0}), utc(2024, 1, 1, 4, 59));
    // Beyond any representable date: no value, no crash.
    EXPECT_FALSE(ny.date({2'000'000'000, 1, 1, 0, 0, 0}).has_value());
    EXPECT_FALSE(ny.date({2024, std::numeric_limits<int>::max(), 1, 0, 0, 0}).has_value());
}

TEST(Calendar, StartOfDayAndDaysAcrossDstChanges) {
    Calendar ny("America/New_York");
    // The 23-hour day and the 25-hour day start at local midnight.
    EXPECT_EQ(ny.startOfDay(utc(2024, 3, 10, 20)), utc(2024, 3, 10, 5));
    // 03:59:59 UTC is 23:59:59 EDT, the last second of the short day. One second later, in the
    // next line, a new day begins. Its midnight is at 04:00 UTC rather than 05:00 because the
    // offset has changed.
    EXPECT_EQ(ny.startOfDay(utc(2024, 3, 11, 3, 59, 59)), utc(2024, 3, 10, 5));
    EXPECT_EQ(ny.startOfDay(utc(2024, 3, 11, 4)), utc(2024, 3, 11, 4));
    EXPECT_EQ(ny.startOfDay(utc(2024, 11, 3, 12)), utc(2024, 11, 3, 4));
    // 23:59 EST on 3 November, almost 25 hours after that day's midnight, which was still in EDT.
    EXPECT_EQ(ny.startOfDay(utc(2024, 11, 4, 4, 59)), utc(2024, 11, 3, 4));

    // Adding days keeps the wall-clock time, so a day is not 86,400 s.
    const Date noonBefore = utc(2024, 3, 9, 17); // 12:00 EST
    // 12:00 EST is 17:00 UTC and 12:00 EDT is 16:00 UTC, so the next noon comes after 23 hours.
    // Adding 86,400 seconds would land on 13:00.
    EXPECT_EQ(ny.addingDays(noonBefore, 1), utc(2024, 3, 10, 16));
    EXPECT_EQ(ny.addingDays(noonBefore, 1).secondsSince(noonBefore), 23 * kHour);
    EXPECT_EQ(ny.addingDays(utc(2024, 11, 2, 16), 1), utc(2024, 11, 3, 17));
    EXPECT_EQ(ny.addingDays(utc(2024, 3, 10, 16), -1), noonBefore);

    // Berlin changes at 01:00 UTC, after its local midnight, so both midnights below still use the
    // offset from before the change.
    Calendar berlin("Europe/Berlin");
    EXPECT_EQ(berlin.startOfDay(utc(2024, 3, 31, 12)), utc(2024, 3, 30, 23));
    EXPECT_EQ(berlin.startOfDay(utc(2024, 10, 27, 22, 59)), utc(2024, 10, 26, 22));
    EXPECT_EQ(berlin.addingDays(utc(2024, 10, 26, 10), 1), utc(2024, 10, 27, 11));
    EXPECT_EQ(berlin.addingDays(utc(2024, 10, 26, 10), 1).secondsSince(utc(2024, 10, 26, 10)), 25 * kHour);
}

// The count is of local midnights crossed, not of elapsed time. From 05:00 UTC on 9 March to 04:00
// UTC on 12 March only 71 hours pass, yet the answer is 3; dividing by 86,400 and truncating would
// give 2. Swapping the ends flips the sign.
TEST(Calendar, DaysBetweenCountsCalendarDays) {
    Calendar ny("America/New_York");
    struct Case {
        Date from, to;
        int days;
    };
    const Case cases[] = {
        {utc(2024, 3, 10, 4, 30), utc(2024, 3, 10, 5, 30), 1}, // 23:30 -> 00:30 EST
        {utc(2024, 3, 10, 5, 0), utc(2024, 3, 11, 3, 59), 0},  // both ends of the short day
        {utc(2024, 3, 9, 5), utc(2024, 3, 12, 4), 3},          {utc(2024, 3, 12, 4), utc(2024, 3, 9, 5), -3},
        {utc(2024, 11, 3, 4), utc(2024, 11, 4, 4, 59), 0}, // the long day
        {utc(2023, 12, 31, 17), utc(2024, 12, 31, 17), 366},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ny.daysBetween(c.from, c.to), c.days) << c.from.unixSeconds << " -> " << c.to.unixSeconds;
        // isSameDay has to agree with a zero count on every row, including the 25-hour day, whose
        // two ends lie almost 25 hours apart.
        EXPECT_EQ(ny.isSameDay(c.from, c.to), c.days == 0);
    }
}

TEST(Calendar, MonthsClampTheDayAndKeepTheTime) {
    Calendar berlin("Europe/Berlin");
    const Date jan31 = *berlin.date({2024, 1, 31, 9, 15, 0});
    EXPECT_EQ(berlin.components(berlin.addingMonths(jan31, 1)), (DateComponents{2024, 2, 29, 9, 15, 0, 5}));
    EXPECT_EQ(berlin.components(berlin.addingMonths(*berlin.date({2023, 1, 31, 9, 15, 0}), 1)),
              (DateComponents{2023, 2, 28, 9, 15, 0, 3}));
    // The clamp applies to the original day 31, giving 30 April. Stepping month by month through
    // 29 February would have lost that day and ended on 29 April.
    EXPECT_EQ(berlin.components(berlin.addingMonths(jan31, 3)), (DateComponents{2024, 4, 30, 9, 15, 0, 3}));
    EXPECT_EQ(berlin.components(berlin.addingMonths(jan31, -2)), (DateComponents{2023, 11, 30, 9, 15, 0, 5}));
    // Across the March change the wall time stays 09:15.
    EXPECT_EQ(berlin.addingMonths(*berlin.date({2024, 3, 15, 9, 15, 0}), 1), utc(2024, 4, 15, 7, 15));

    // The instant is in summer time but 1 March was not, so the result uses the offset in force at
    // the start of the month: 00:00 CET is 23:00 UTC on 29 February.
    EXPECT_EQ(berlin.startOfMonth(utc(2024, 3, 31, 12)), utc(2024, 2, 29, 23));
    EXPECT_EQ(berlin.startOfMonth(utc(2024, 4, 1, 0)), utc(2024, 3, 31, 22)); // already 1 April in Berlin
    EXPECT_EQ(berlin.daysInMonth(utc(2024, 2, 10)), 29);
    EXPECT_EQ(berlin.daysInMonth(utc(2023, 2, 10)), 28);
    // 21:00 UTC is 23:00 in Berlin, still 30 April. An hour later the local month is May, so the
    // month comes from the zone's date, not from UTC's.
    EXPECT_EQ(berlin.daysInMonth(utc(2024, 4, 30, 21)), 30);
    EXPECT_EQ(berlin.daysInMonth(utc(2024, 4, 30, 22)), 31); // 1 May in Berlin
}

TEST(Calendar, WeeksFollowTheFirstWeekday) {
    Calendar sundayFirst("America/New_York", 1);
    // withFirstWeekday returns a new calendar and leaves its source alone: sundayFirst still gives
    // Sunday-based answers below.
    Calendar mondayFirst = sundayFirst.withFirstWeekday(2);
    EXPECT_EQ(mondayFirst.firstWeekday(), 2);
    EXPECT_EQ(mondayFirst.timeZoneId(), "America/New_York");

    const Date wednesday = utc(2024, 3, 13, 15);
    // weekday() is fixed numbering with Sunday as 1, whatever the first weekday is. weekdayIndex()
    // is the zero-based distance from the first weekday: Wednesday is 4 - 1 = 3 or 4 - 2 = 2.
    EXPECT_EQ(sundayFirst.weekday(wednesday), 4);
    EXPECT_EQ(mondayFirst.weekday(wednesday), 4);
    EXPECT_EQ(sundayFirst.weekdayIndex(wednesday), 3);
    EXPECT_EQ(mondayFirst.weekdayIndex(wednesday), 2);
    // Sunday 10 March is the short day: its midnight is still EST.
    EXPECT_EQ(sundayFirst.startOfWeek(wednesday), utc(2024, 3, 10, 5));
    EXPECT_EQ(mondayFirst.startOfWeek(wednesday), utc(2024, 3, 11, 4));

    const Date sunday = utc(2024, 3, 10, 20);
    EXPECT_EQ(sundayFirst.weekdayIndex(sunday), 0);
    // With Monday first, Sunday is the last day of the week: 1 - 2 wraps round to 6. Its week
    // therefore starts on 4 March, six days earlier, while with Sunday first it starts the same
    // day.
    EXPECT_EQ(mondayFirst.weekdayIndex(sunday), 6);
    EXPECT_EQ(sundayFirst.startOfWeek(sunday), utc(2024, 3, 10, 5));
    EXPECT_EQ(mondayFirst.startOfWeek(sunday), utc(2024, 3, 4, 5));

    // A week that starts in the previous month and year.
    Calendar utcMonday("UTC", 2);
    // 1 January 2025 is a Wednesday, so the Monday before it is 30 December; with Saturday first
    // the week starts on the 28th.
    EXPECT_EQ(utcMonday.startOfWeek(utc(2025, 1, 1, 12)), utc(2024, 12, 30));
    EXPECT_EQ(Calendar("UTC", 7).startOfWeek(utc(2025, 1, 1, 12)), utc(2024, 12, 28));
}

TEST(Calendar, DayKeysRoundTripAndRejectMalformedKeys) {
    Calendar ny("America/New_York");
    EXPECT_EQ(ny.dayKey(utc(2024, 3, 10, 4, 59)), "2024-03-09");
    EXPECT_EQ(ny.dayKey(utc(2024, 3, 10, 5)), "2024-03-10");
    EXPECT_EQ(Calendar("Europe/Berlin").dayKey(utc(2024, 12, 31, 23)), "2025-01-01");
    // Years below 1000 are padded to four digits. utc() applies Gregorian rules at any date, so
    // the calendar must do the same before 1582; switching to Julian dates there would give
    // another day.
    EXPECT_EQ(Calendar().dayKey(utc(987, 6, 5)), "0987-06-05");

    EXPECT_EQ(ny.dateFromDayKey("2024-03-10"), utc(2024, 3, 10, 5));
    EXPECT_EQ(ny.dateFromDayKey("2024-11-03"), utc(2024, 11, 3, 4));
    EXPECT_EQ(ny.dateFromDayKey("2024-02-29"), utc(2024, 2, 29, 5));
    // The key must be exactly four, two and two digits joined by hyphens, and must name a real
    // day. An overflowing day such as 2024-02-30 is refused here, whereas date() rolls such fields
    // over.
    for (const char* bad :
         {"", "2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10", "2024-01-00", "2024-1-01", "2024/01/01",
          "2024-01-01 ", "+024-01-01", "20x4-01-01", "2024-01-32"})
        EXPECT_FALSE(ny.dateFromDayKey(bad).has_value()) << bad;

    // Every day of a year with both changes survives the round trip.
    Date day = utc(2024, 1, 1, 5);
    // 2024 has 366 days. The walk stays on local midnight only because addingDays keeps the
    // wall-clock time; fixed 86,400-second steps would slip by an hour after 10 March.
    for (int i = 0; i < 366; ++i, day = ny.addingDays(day, 1)) {
        auto back = ny.dateFromDayKey(ny.dayKey(day));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, ny.startOfDay(day));
    }
}

TEST(Calendar, FormatsBySkeletonAndShortTimeInTheGivenLocale) {
    struct Case {
        const char* locale;
        const char* skeleton; // nullptr for the short time style
        const char* text;
    };
    // The expected texts come from ICU's locale data. In en_US the space before PM is U+202F, a
    // narrow no-break space, so an ordinary space would not match.
    const Case cases[] = {
        {"en_US", "jmm", "2:07\u202fPM"},   {"en_US", "MMMd", "Mar 5"},  {"en_US", "EEEE", "Tuesday"},
        {"en_US", nullptr, "2:07\u202fPM"}, {"de_DE", "jmm", "14:07"},   {"de_DE", "MMMd", "5. M\u00e4rz"},
        {"de_DE", "EEEE", "Dienstag"},      {"de_DE", nullptr, "14:07"},
    };
    for (const auto& c : cases) {
        Calendar calendar("America/New_York", 1, c.locale);
        const Date date = utc(2024, 3, 5, 19, 7); // 14:07 in New York
        std::string text = c.skeleton ? calendar.format(date, c.skeleton) : calendar.formatShortTime(date);
        EXPECT_EQ(text, c.text) << c.locale << " " << (c.skeleton ? c.skeleton : "short");
        // A second call comes from the cached formatter and agrees.
        EXPECT_EQ(c.skeleton ? calendar.format(date, c.skeleton) : calendar.formatShortTime(date), text);
    }
    Calendar berlin("Europe/Berlin", 2, "de_DE");
    // Both instants read 02:30 on the repeated hour: 01:30 UTC is after the change and 00:30 UTC
    // before it. The zone name, MEZ for standard time, is what tells the two passes apart.
    EXPECT_EQ(berlin.formatPattern(utc(2024, 10, 27, 1, 30), "yyyy-MM-dd HH:mm zzz"), "2024-10-27 02:30 MEZ");
    EXPECT_EQ(berlin.formatPattern(utc(2024, 10, 27, 0, 30), "HH:mm"), "02:30");
    // The zone is the calendar's, not the process's.
    EXPECT_EQ(Calendar("UTC", 1, "en_US").format(utc(2024, 3, 5, 19, 7), "jmm"), "7:07\u202fPM");
}

TEST(Calendar, UnknownZoneAndBadArgumentsReadAsDefaults) {
    // An unknown zone falls back to UTC and a first weekday outside 1 to 7 to Sunday, without any
    // error to the caller. The locale is kept apart from both.
    Calendar calendar("Not/AZone", 9, "en_US");
    EXPECT_EQ(calendar.timeZoneId(), "UTC");
    EXPECT_EQ(calendar.firstWeekday(), 1);
    EXPECT_EQ(calendar.utcOffsetSeconds(utc(2024, 7, 1)), 0);
    EXPECT_EQ(calendar.dayKey(utc(2024, 7, 1, 23, 59)), "2024-07-01");
    EXPECT_EQ(Calendar("", 0).timeZoneId(), "UTC");

    Calendar ny("America/New_York");
    // The offset is in seconds to add to UTC for local time, so it is negative west of Greenwich,
    // and it depends on the instant.
    EXPECT_EQ(ny.utcOffsetSeconds(utc(2024, 1, 15)), -5 * kHour);
    EXPECT_EQ(ny.utcOffsetSeconds(utc(2024, 7, 15)), -4 * kHour);

    // Non-finite and absurd instants give some answer, never a crash.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double seconds : {nan, inf, -inf, 1e300, -1e300}) {
        const Date date{seconds};
        (void)ny.components(date);
        (void)ny.dayKey(date);
        (void)ny.format(date, "MMMd");
        // Even NaN and infinity must come back as a finite start of day, so that later arithmetic
        // doesn't carry them on.
        EXPECT_TRUE(std::isfinite(ny.startOfDay(date).unixSeconds));
        EXPECT_TRUE(std::isfinite(ny.addingDays(date, 1).unixSeconds));
    }
}

TEST(Calendar, CopiesAreIndependent) {
    Calendar original("Europe/Berlin", 2, "de_DE");
    (void)original.format(utc(2024, 3, 5), "MMMd");
    Calendar copy = original;
    Calendar assigned;
    assigned = original;
    // copy is moved from here and left out of the loop, which also shows that original and
    // assigned don't depend on it.
    Calendar moved = std::move(copy);
    for (const Calendar* c : {&original, &assigned, &moved}) {
        EXPECT_EQ(c->timeZoneId(), "Europe/Berlin");
        EXPECT_EQ(c->format(utc(2024, 3, 5, 12), "MMMd"), "5. M\u00e4rz");
        // 10 March 2024 is a Sunday, so a start on Monday the 4th, 23:00 UTC the day before, shows
        // that zone and first weekday were both carried over.
        EXPECT_EQ(c->startOfWeek(utc(2024, 3, 10, 12)), utc(2024, 3, 3, 23));
    }
}

// The day cache must give what ICU gives for every instant, whatever order
// the instants come in (sorted scans, interleaved files, DST days).
TEST(Calendar, CachedDaysAgreeWithIcuForAYearOfInterleavedInstants) {
    // The zones differ in kind: Lord Howe shifts by half an hour, Kolkata has a half-hour offset
    // and no change, and Havana changes at midnight, so a day there can start at 01:00 or have two
    // midnights.
    for (const char* zone :
         {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Asia/Kolkata", "America/Havana"}) {
        Calendar calendar(zone);
        UErrorCode status = U_ZERO_ERROR;
        // The GregorianCalendar takes ownership of the time zone that createTimeZone returns, so
        // nothing here deletes it.
        icu::GregorianCalendar reference(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)),
                                         icu::Locale("en_US"), status);
        ASSERT_TRUE(U_SUCCESS(status));
        const double start = utc(2024, 1, 1).unixSeconds;
        // 2231 seconds does not divide a day, so the time of day drifts from step to step. Each
        // stream takes 7500 steps, about 193 days, so the two together span the year and overlap
        // in the middle.
        const double step = 37 * 60 + 11;
        for (int i = 0; i < 15000; ++i) {
            // Alternate between two streams half a year apart.
            const double seconds = start + (i / 2) * step + (i % 2) * 183 * 86400.0;
            // ICU counts milliseconds, Date seconds. ICU months start at 0, hence the + 1 below.
            reference.setTime(seconds * 1000, status);
            const DateComponents expected{
                reference.get(UCAL_YEAR, status),       reference.get(UCAL_MONTH, status) + 1,
                reference.get(UCAL_DATE, status),       reference.get(UCAL_HOUR_OF_DAY, status),
                reference.get(UCAL_MINUTE, status),     reference.get(UCAL_SECOND, status),
                reference.get(UCAL_DAY_OF_WEEK, status)};
            ASSERT_EQ(calendar.components(Date{seconds}), expected) << zone << " " << seconds;
            const Date dayStart = calendar.startOfDay(Date{seconds});
            ASSERT_LE(dayStart.unixSeconds, seconds);
            ASSERT_EQ(calendar.components(dayStart).day, expected.day);
            // With the two checks above this pins the exact start: a millisecond earlier must be
            // another day. Where midnight happens twice, the second one would fail, since the
            // moment before it has the same date.
            ASSERT_NE(calendar.components(dayStart.adding(-0.001)).day, expected.day);
        }
    }
}
