/*
 * Checks that the demo content is repeatable and hangs together for a given moment. Each case
 * passes in a fixed time, and a UTC calendar where days matter, then compares the generated
 * limits, usage, events, weather and clips with exact dates and figures. Quotes depend on the
 * symbol alone. Because the results are built relative to the time passed in, the expected values
 * are mostly offsets from it.
 */
#include "QuorvelKit/Demo/DemoContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace QuorvelKit;

namespace {

// A fixed zone keeps day keys and midnights the same on every machine, with no daylight saving
// shift during the month.
const Calendar utc("UTC");

// Builds a moment in March 2025, the month all cases share. The optional is dereferenced without a
// check, so the parts passed in must form a real date and time.
Date at(int day, int hour, int minute = 0) {
    return *utc.date({2025, 3, day, hour, minute, 0, 0});
}

} // namespace

TEST(DemoContent, PlanLimitsResetFromTheAnchor) {
    const Date now = at(12, 10);
    const auto limits = DemoData::aiLimits(now, now);
    const auto& claude = limits.at(AIProvider::claude);
    ASSERT_EQ(claude.windows.size(), 2U);
    EXPECT_EQ(claude.windows[0].kind, AILimitWindow::Kind::fiveHour);
    // The offset is 2 h 14 min 30 s, or 8070 seconds. The extra 30 seconds keep the reset off a
    // whole minute, as they do for the second window.
    EXPECT_EQ(claude.windows[0].resetsAt, now.adding(2 * 3600 + 14 * 60 + 30));
    EXPECT_EQ(claude.windows[1].resetsAt, now.adding(3 * 86400 + 4 * 3600 + 30));
    EXPECT_EQ(claude.windows[0].usedPercent, 42);
    EXPECT_EQ(claude.plan, std::nullopt);
    EXPECT_EQ(claude.updatedAt, now.adding(-38));
    EXPECT_EQ(limits.at(AIProvider::codex).plan, "Pro");
    EXPECT_EQ(limits.at(AIProvider::codex).windows[1].usedPercent, 37);
}

TEST(DemoContent, UsageHistoryIsFixedAndStreaky) {
    const Date now = at(12, 15);
    const auto history = DemoData::aiUsageHistory(now, utc);
    EXPECT_EQ(history, DemoData::aiUsageHistory(now, utc));
    // Gives the day key for a number of calendar days back, where 0 is today.
    const auto keyBack = [&](int days) { return utc.dayKey(utc.addingDays(now, -days)); };
    for (const auto& [provider, streak] :
         {std::pair{AIProvider::claude, 15}, std::pair{AIProvider::codex, 6}}) {
        const auto& days = history.at(provider);
        // A streak of 15 covers offsets 0 to 14, so the key at offset 15 must be absent. Older
        // days may exist beyond that gap.
        for (int back = 0; back < streak; ++back)
            EXPECT_TRUE(days.count(keyBack(back))) << back;
        EXPECT_FALSE(days.count(keyBack(streak)));
        const std::int64_t today = days.at(keyBack(0)).tokens;
        for (const auto& [key, day] : days) {
            if (key == keyBack(0)) continue;
            // Earlier days stay between a quarter of today's tokens and 1.4 times them. With
            // 5,060,000 today that is 1,265,000 to 7,084,000, computed in integers.
            EXPECT_GE(day.tokens, today / 4) << key;
            EXPECT_LE(day.tokens, today * 14 / 10) << key;
            EXPECT_GE(day.sessions, 2);
            EXPECT_LE(day.sessions, 8);
            // Only today carries an hourly breakdown; the earlier days hold 24 zeros.
            EXPECT_EQ(day.hours, (std::array<std::int64_t, 24>{}));
        }
    }
    const auto& claude = history.at(AIProvider::claude).at(keyBack(0));
    EXPECT_EQ(claude.tokens, 5'060'000);
    EXPECT_EQ(claude.replies, 318);
    EXPECT_EQ(claude.prompts, 79);
    EXPECT_EQ(claude.tools, 742);
    EXPECT_EQ(claude.sessions, 7);
    // The three models add up to the day's total: 404,800 + 2,934,800 + 1,720,400 = 5,060,000. A
    // change to one figure needs a matching change in the others.
    EXPECT_EQ(claude.models, (std::map<std::string, std::int64_t>{
                                 {"Haiku", 404'800}, {"Opus", 2'934'800}, {"Sonnet", 1'720'400}}));
    EXPECT_EQ(claude.hours[14], 760'000);
    const auto& codex = history.at(AIProvider::codex).at(keyBack(0));
    EXPECT_EQ(codex.tokens, 1'770'000);
    EXPECT_EQ(codex.replies, 96);
    EXPECT_EQ(codex.prompts, 24);
    EXPECT_EQ(codex.tools, 224);
    EXPECT_EQ(codex.sessions, 3);
    EXPECT_EQ(DemoData::aiUsage(now, utc).size(), 2U);
}

TEST(DemoContent, EventsAndReminders) {
    // Collects the start times of the timed events that fall on the given day. The all-day event
    // is left out because it has no meaningful clock time.
    const auto startsOfToday = [](Date now) {
        std::vector<std::string> out;
        for (const auto& e : DemoData::events(now, utc))
            if (utc.isSameDay(e.start, now) && !e.allDay) out.push_back(utc.formatPattern(e.start, "HH:mm"));
        return out;
    };
    EXPECT_EQ(startsOfToday(at(12, 13)), (std::vector<std::string>{"09:00", "10:30", "15:00", "16:30"}));
    // Late in the evening the day's events move with the clock, so at 23:00 one still lies ahead,
    // at 23:15. At 13:00 the two afternoon events do that job.
    EXPECT_EQ(startsOfToday(at(12, 23)), (std::vector<std::string>{"20:00", "21:30", "22:30", "23:15"}));
    const auto events = DemoData::events(at(12, 13), utc);
    ASSERT_EQ(events.size(), 16U);
    EXPECT_TRUE(
        std::is_sorted(events.begin(), events.end(), [](auto& a, auto& b) { return a.start < b.start; }));
    const auto offsite = std::find_if(events.begin(), events.end(), [](auto& e) { return e.allDay; });
    // Stops the test if no all-day event was found, since the lines below dereference the
    // iterator.
    ASSERT_NE(offsite, events.end());
    EXPECT_EQ(offsite->title, "Team offsite");
    EXPECT_EQ(offsite->end, at(19, 0));

    const auto reminders = DemoData::reminders(at(12, 13), utc);
    ASSERT_EQ(reminders.size(), 7U);
    // The first reminder is already overdue: it was due at 17:00 on the day before. The list runs
    // on by due time and ends with one that has no date.
    EXPECT_EQ(reminders.front().due, at(11, 17));
    EXPECT_EQ(reminders[2].due, at(13, 0));
    EXPECT_EQ(reminders[3].due, at(13, 10));
    EXPECT_EQ(reminders.back().title, "Water the plants");
    EXPECT_EQ(reminders.back().due, std::nullopt);
}

TEST(DemoContent, FixedTexts) {
    EXPECT_EQ(DemoData::todos().size(), 8U);
    EXPECT_TRUE(DemoData::todos()[0].starred);
    EXPECT_TRUE(DemoData::todos()[7].done);
    // begin and end come from two separate calls, which is valid only while both refer to the same
    // stored text. Returning a fresh string by value would pair iterators of different objects.
    EXPECT_EQ(std::count(DemoData::note().begin(), DemoData::note().end(), '\n'), 6);
    EXPECT_EQ(DemoData::shortcuts().size(), 10U);
    EXPECT_EQ(DemoData::shortcuts().front(), "Morning Routine");
    EXPECT_EQ(DemoData::tracks().size(), 3U);
    EXPECT_EQ(DemoData::tracks()[2].duration, 245);

    const Date now = at(12, 13);
    const auto clips = DemoData::clipboard(now);
    ASSERT_EQ(clips.size(), 8U);
    EXPECT_EQ(clips[0].signature, "text:#8B7CFF");
    EXPECT_EQ(clips[0].date, now.adding(-60));
    EXPECT_EQ(clips[7].date, now.adding(-130 * 60));
    // Ids are made anew on each call, so a clip cannot be matched by id across two calls; within
    // one call all eight differ.
    EXPECT_NE(clips[0].id, DemoData::clipboard(now)[0].id);
    std::set<std::string> ids;
    for (const auto& c : clips)
        ids.insert(c.id);
    EXPECT_EQ(ids.size(), 8U);
}

TEST(DemoContent, WeatherHoursTurnToNight) {
    const auto report = DemoData::weather(at(12, 18, 20), utc);
    ASSERT_EQ(report.hours.size(), 12U);
    // The forecast starts at the next full hour, so 18:20 gives 19:00. Index 1 is then 20:00, the
    // first night symbol, and index 11 is 06:00 the next morning.
    EXPECT_EQ(report.hours[0].time, at(12, 19));
    EXPECT_EQ(report.hours[0].symbol, "partlycloudy_day");
    EXPECT_EQ(report.hours[1].symbol, "partlycloudy_night");
    EXPECT_EQ(report.hours[11].temperature, 12);
    ASSERT_EQ(report.days.size(), 7U);
    EXPECT_EQ(report.days[4].symbol, "rain");
    EXPECT_EQ(report.days[0].date, at(12, 0));
    EXPECT_EQ(report.wind, 4.6);
}

TEST(DemoContent, QuotesRunFromPreviousCloseToPrice) {
    // Unlisted symbols, and even an empty one, must also yield a full and repeatable quote.
    for (const std::string symbol : {"AAPL", "BTC-USD", "ZZZZ", "IBM", ""}) {
        const auto quote = DemoData::stockQuote(symbol);
        EXPECT_EQ(quote, DemoData::stockQuote(symbol)) << symbol;
        ASSERT_EQ(quote.closes.size(), 78U);
        EXPECT_NEAR(quote.closes.front(), quote.previousClose, 1e-9 * quote.previousClose);
        EXPECT_NEAR(quote.closes.back(), quote.price, 1e-9 * quote.previousClose);
        EXPECT_EQ(quote.currency, "USD");
        for (std::size_t k = 0; k < 78; ++k) {
            // The straight line from the previous close to the price: 78 points have 77 gaps, so k
            // = 0 gives the one and k = 77 the other. Closes may stray from it by 0.28 percent of
            // the previous close, about 175 for BTC-USD at 62410.
            const double line = quote.previousClose + double(k) * (quote.price - quote.previousClose) / 77.0;
            EXPECT_LE(std::fabs(quote.closes[k] - line), 0.0028 * quote.previousClose + 1e-9) << symbol << k;
        }
    }
    EXPECT_EQ(DemoData::stockQuote("AAPL").price, 231.06);
    EXPECT_EQ(DemoData::stockQuote("BTC-USD").previousClose, 62410.0);
    const auto other = DemoData::stockQuote("ZZZZ");
    EXPECT_GE(other.previousClose, 40);
    EXPECT_LE(other.previousClose, 299);
    // An unlisted symbol moves between -1.5 and +2.5 percent. The extra 0.005 leaves room for a
    // price rounded to two decimals.
    EXPECT_GE(other.price, other.previousClose * 0.985 - 0.005);
    EXPECT_LE(other.price, other.previousClose * 1.025 + 0.005);
    EXPECT_EQ(DemoData::stockSymbols().size(), 4U);
}
