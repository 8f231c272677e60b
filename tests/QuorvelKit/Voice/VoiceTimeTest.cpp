/*
 * Checks how the voice parser reads lengths of time and due times out of spoken phrases. The
 * duration tests cover the seconds found, where the phrase stood in the text and what happens on
 * overflow. The due-time tests pass a phrase, a current moment and a calendar to parseWhen, then
 * check the date, whether a time was spoken and the words left over. Two tests repeat this around
 * clock changes, and the last feeds in moments no calendar can hold.
 */
#include "QuorvelKit/Voice/VoiceParser.h"
#include "tests/QuorvelKit/Voice/VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using namespace QuorvelKit;
using VoiceTest::at;

TEST(VoiceDuration, SpokenLengthsOfTime) {
    struct Row {
        const char* text;
        std::int64_t seconds; // -1: no duration
    };
    // A half adds to the hour before it: 3600 + 1800 = 5400. With two separate durations the first
    // one counts, so "for 5 minutes in an hour" gives 300. The short form needs its space: "1h
    // 30m" is read, "1h30m" is not. "2 and a half hours" gives nothing at all, rather than the
    // half hour it contains.
    const Row rows[] = {
        {"an hour and a half", 5400},
        {"1 and a half hours", 5400},
        {"1.5 hours", 5400},
        {"half an hour", 1800},
        {"a half-hour break", 1800},
        {"a quarter of an hour", 900},
        {"quarter hour", 900},
        {"an hour", 3600},
        {"a minute", 60},
        {"2 hours 30 minutes", 9000},
        {"2 hours and 15 minutes", 8100},
        {"1h 30m", 5400},
        {"2 hrs", 7200},
        {"1 minute 30 seconds", 90},
        {"1.5 minutes", 90},
        {"90 seconds", 90},
        {"5-minute", 300},
        {"10-second", 10},
        {"25 MINUTES", 1500},
        {"for 5 minutes in an hour", 300},
        {"1h30m", -1},
        {"30m", -1},
        {"2 and a half hours", -1},
        {"for a while", -1},
        {"", -1},
    };
    for (const Row& row : rows) {
        const auto d = VoiceParser::parseDuration(row.text);
        if (row.seconds < 0) {
            EXPECT_FALSE(d) << row.text;
        } else {
            // The value is read on the next line, so a missing one must stop the test here. This
            // also skips the remaining rows.
            ASSERT_TRUE(d) << row.text;
            EXPECT_EQ(d->seconds, row.seconds) << row.text;
        }
    }
}

TEST(VoiceDuration, RangeIsWhereThePhraseWasSaid) {
    const std::string text = "stretch in 10 minutes please";
    const auto d = VoiceParser::parseDuration(text);
    ASSERT_TRUE(d);
    // The range is half-open and leaves out the word "in": here it runs from 11 to 21.
    EXPECT_EQ(text.substr(d->begin, d->end - d->begin), "10 minutes");
    // Byte offsets stay right after multi-byte characters.
    const std::string accented = "caf\xC3\xA9 in 2 hours";
    // The accented letter takes two bytes, so the phrase begins at offset 9, one more than its
    // character position.
    const auto e = VoiceParser::parseDuration(accented);
    ASSERT_TRUE(e);
    EXPECT_EQ(accented.substr(e->begin, e->end - e->begin), "2 hours");
}

TEST(VoiceDuration, HugeCountsSaturate) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // The count alone is too large for 64 bits.
    EXPECT_EQ(VoiceParser::parseDuration("99999999999999999999 seconds")->seconds, max);
    // This count fits in 64 bits, but multiplying it by 3600 does not.
    EXPECT_EQ(VoiceParser::parseDuration("9999999999999999 hours")->seconds, max);
    EXPECT_EQ(VoiceParser::parseDuration(std::string(400, '9') + " minutes")->seconds,
              max); // reads as infinity
    // The sum of the parts must saturate as well, not just each part.
    EXPECT_EQ(VoiceParser::parseDuration("1 hour 99999999999999999999 minutes")->seconds, max);
    // A focus session that long still gives a whole number of minutes.
    EXPECT_EQ(VoiceParser::parse("focus for 99999999999999999999 seconds", VoiceTest::context()),
              VoiceIntent::startFocus(max / 60));
}

namespace {

// One phrase with the due time and the leftover words it must give. The expected time is read on
// the clock of the calendar passed to expectWhen.
struct WhenRow {
    const char* text;
    int day; // of March 2025; 0: no due time
    int hour;
    int minute;
    bool hasTime;
    const char* rest;
};

void expectWhen(const WhenRow& row, Date now, const Calendar& calendar) {
    SCOPED_TRACE(row.text);
    const auto result = VoiceParser::parseWhen(row.text, now, calendar);
    // The leftover words are checked before the early return, because a phrase can lose words
    // without giving a due time.
    EXPECT_EQ(result.rest, row.rest);
    if (row.day == 0) {
        EXPECT_FALSE(result.when);
        return;
    }
    // A failure leaves only this helper, so the caller's loop still goes on to its next row.
    ASSERT_TRUE(result.when);
    EXPECT_EQ(result.when->date, at(calendar, 2025, 3, row.day, row.hour, row.minute))
        << calendar.formatPattern(result.when->date, "yyyy-MM-dd HH:mm");
    EXPECT_EQ(result.when->hasTime, row.hasTime);
}

} // namespace

TEST(VoiceWhen, DaysAndTimesFromAWednesdayMorning) {
    const Calendar utc("UTC");
    const Date now = VoiceTest::wednesday10(); // 12 March 2025, 10:00
    // A day without a time is due at 09:00 with hasTime false. A bare hour means its next
    // occurrence: at 10:00, "at 9" is 21:00 and "at 11" is still 11:00. With tomorrow named, 5
    // becomes 17:00 but 8 stays in the morning. A time already past rolls to the next day unless a
    // day is named, so "today at 8 am" stays on the 12th. Naming the current weekday means a week
    // later, and "next week" is its Monday. "Today" alone is removed but sets no due time.
    const WhenRow rows[] = {
        {"tomorrow", 13, 9, 0, false, ""},
        {"tomorrow morning", 13, 9, 0, true, ""},
        {"tomorrow evening", 13, 18, 0, true, ""},
        {"tomorrow night", 13, 21, 0, true, ""},
        {"tonight", 12, 21, 0, true, ""},
        {"this afternoon", 12, 15, 0, true, ""},
        {"tonight at 8", 12, 20, 0, true, ""},
        {"at 5", 12, 17, 0, true, ""},
        {"at 9", 12, 21, 0, true, ""},
        {"at 11", 12, 11, 0, true, ""},
        {"tomorrow at 5", 13, 17, 0, true, ""},
        {"tomorrow at 8", 13, 8, 0, true, ""},
        {"tomorrow at 12", 13, 12, 0, true, ""},
        {"at 5 pm", 12, 17, 0, true, ""},
        {"at 8 am", 13, 8, 0, true, ""},
        {"today at 8 am", 12, 8, 0, true, ""},
        {"at 12 am", 13, 0, 0, true, ""},
        {"at 12 pm", 12, 12, 0, true, ""},
        {"at noon", 12, 12, 0, true, ""},
        {"at midnight", 13, 0, 0, true, ""},
        {"at 17:30", 12, 17, 30, true, ""},
        {"this morning at 12", 12, 0, 0, true, ""},
        {"on monday", 17, 9, 0, false, ""},
        {"wednesday", 19, 9, 0, false, ""},
        {"next friday", 14, 9, 0, false, ""},
        {"this friday", 14, 9, 0, false, ""},
        {"next week", 17, 9, 0, false, ""},
        {"monday at 3", 17, 15, 0, true, ""},
        {"to call Bob tomorrow at 5 pm", 13, 17, 0, true, "to call Bob"},
        {"to buy milk today", 0, 0, 0, false, "to buy milk"},
        {"to stretch for 10 minutes", 0, 0, 0, false, "to stretch for 10 minutes"},
        {"about the rent", 0, 0, 0, false, "about the rent"},
    };
    for (const WhenRow& row : rows)
        expectWhen(row, now, utc);
}

TEST(VoiceWhen, DelaysCountFromNow) {
    const Calendar utc("UTC");
    const Date now = VoiceTest::wednesday10();
    // The delay may stand before or after the task; both orders leave the same words.
    for (const char* text : {"in 10 minutes to stretch", "to stretch in 10 minutes"}) {
        const auto result = VoiceParser::parseWhen(text, now, utc);
        ASSERT_TRUE(result.when) << text;
        // The delay is added to the exact moment, not to a rounded one.
        EXPECT_EQ(result.when->date, now.adding(600));
        EXPECT_TRUE(result.when->hasTime);
        EXPECT_EQ(result.rest, "to stretch");
    }
}

TEST(VoiceWhen, PastTimesWithoutADayRollOver) {
    const Calendar utc("UTC");
    // At 18:00 both readings of "at 5" have passed: the morning one, tomorrow.
    expectWhen({"at 5", 13, 5, 0, true, ""}, at(utc, 2025, 3, 12, 18), utc);
}

// Due times on the days clocks change are wall-clock times: "at 5 pm" is
// 17:00 on the clock, not seventeen hours after midnight.
TEST(VoiceWhen, BerlinClockChanges) {
    const Calendar berlin("Europe/Berlin");
    struct Row {
        int month, day, nowHour;
        const char* text;
        int dueMonth, dueDay, dueHour;
    };
    // Counting hours from midnight would miss by one: on 30 March seventeen hours later the clock
    // shows 18:00, and on 26 October 16:00. Rows set now both on the day of the change and on the
    // evening before, so the result may lie across it.
    const Row rows[] = {
        // Spring forward: Sunday 30 March 2025, 02:00 → 03:00.
        {3, 30, 8, "at 5 pm", 3, 30, 17},
        {3, 30, 8, "tonight", 3, 30, 21},
        {3, 30, 8, "at 5", 3, 30, 17},
        {3, 29, 20, "tomorrow at 9", 3, 30, 9},
        {3, 29, 20, "tomorrow morning", 3, 30, 9},
        {3, 30, 8, "next week", 3, 31, 9},
        // Fall back: Sunday 26 October 2025, 03:00 → 02:00.
        {10, 26, 8, "at 5 pm", 10, 26, 17},
        {10, 25, 20, "tomorrow evening", 10, 26, 18},
        {10, 26, 1, "at noon", 10, 26, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Date now = at(berlin, 2025, row.month, row.day, row.nowHour);
        const auto result = VoiceParser::parseWhen(row.text, now, berlin);
        ASSERT_TRUE(result.when);
        // Comparing clock fields in the Berlin calendar tests what a person would read there,
        // whatever the offset is that day.
        const DateComponents due = berlin.components(result.when->date);
        EXPECT_EQ(due.month, row.dueMonth);
        EXPECT_EQ(due.day, row.dueDay);
        EXPECT_EQ(due.hour, row.dueHour);
        EXPECT_EQ(due.minute, 0);
    }
    // The instant itself: 17:00 CEST is 15:00 UTC.
    const auto spring = VoiceParser::parseWhen("at 5 pm", at(berlin, 2025, 3, 30, 8), berlin);
    EXPECT_EQ(spring.when->date, at(Calendar("UTC"), 2025, 3, 30, 15));
}

TEST(VoiceWhen, NewYorkClockChanges) {
    const Calendar newYork("America/New_York");
    struct Row {
        int month, day, nowHour, nowMinute;
        const char* text;
        int dueDay, dueHour, dueMinute;
    };
    // At 01:30, "at 1" has just passed, so the next reading is 13:00, on the far side of the
    // skipped hour. "At midnight" means the coming one, so it lands on the following day.
    const Row rows[] = {
        // Spring forward: Sunday 9 March 2025, 02:00 → 03:00.
        {3, 9, 1, 30, "at 1", 9, 13, 0},
        {3, 9, 9, 0, "at 6:45 pm", 9, 18, 45},
        {3, 9, 9, 0, "this evening", 9, 18, 0},
        {3, 8, 22, 0, "tomorrow at 11", 9, 11, 0},
        // Fall back: Sunday 2 November 2025, 02:00 → 01:00.
        {11, 2, 10, 0, "at 5", 2, 17, 0},
        {11, 2, 10, 0, "at midnight", 3, 0, 0},
        {11, 1, 23, 0, "tomorrow at 8 am", 2, 8, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const Date now = at(newYork, 2025, row.month, row.day, row.nowHour, row.nowMinute);
        const auto result = VoiceParser::parseWhen(row.text, now, newYork);
        ASSERT_TRUE(result.when);
        // The month isn't compared, since each expected day lies in the same month as its row's
        // now.
        const DateComponents due = newYork.components(result.when->date);
        EXPECT_EQ(due.day, row.dueDay);
        EXPECT_EQ(due.hour, row.dueHour);
        EXPECT_EQ(due.minute, row.dueMinute);
    }
}

TEST(VoiceWhen, MomentsThatAreNotFiniteSaturate) {
    const Calendar berlin("Europe/Berlin");
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 is finite but far beyond any calendar date, so checking for infinity alone wouldn't be
    // enough.
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e300}) {
        for (const char* text : {"in 10 minutes", "at 5 pm", "tomorrow", "on monday"}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(seconds));
            const auto result = VoiceParser::parseWhen(text, Date{seconds}, berlin);
            ASSERT_TRUE(result.when);
            EXPECT_TRUE(std::isfinite(result.when->date.unixSeconds));
            // Moments are held within 8.64e12 seconds, which is 100 million days. The bound is a
            // little wider because the delay or the days up to the due date are added afterwards.
            EXPECT_LE(std::abs(result.when->date.unixSeconds), 8.7e12);
        }
    }
    // Infinity is first reduced to the limit and then the ten minutes are added, so the result may
    // lie just past the limit.
    EXPECT_EQ(VoiceParser::parseWhen("in 10 minutes", Date{inf}, berlin).when->date, Date{8.64e12 + 600});
}
