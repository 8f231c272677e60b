/*
 * Checks the helpers that turn sales, token counts, durations, dates and spoken phrases into the
 * short English answers of the voice skills. The revenue tests follow one path: a period becomes a
 * span, entries inside it are summed, and the result is worded as a headline with a comparison.
 * The other tests are mostly tables of input and expected text. The moment and calendar are passed
 * in rather than read from the system, so results don't depend on when or where the tests run. The
 * two calendars below are constant and shared.
 */
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace QuorvelKit;
using VoiceTest::at;
namespace M = QuorvelKit::VoiceSkillMath;

namespace {

// The default calendar starts its weeks on Sunday, which the thisWeek checks rely on.
const Calendar utc("UTC");
// The second argument is the first weekday, counted from Sunday as 1, so 2 means Monday.
const Calendar mondayFirst("UTC", 2);

// Amounts are in minor units, so 5000 USD is $50. The paid flag is separate from the sign: a
// negative entry still adds to the paid count unless false is passed.
SalesEntry sale(Date date, std::int64_t amount, std::string currency = "USD", bool paid = true) {
    return SalesEntry(date, currency, amount, paid);
}

} // namespace

// ---- periods and revenue

TEST(VoiceSkillRevenue, SpansFollowTheCalendar) {
    // Exactly at midnight, today has just begun, so its span starts and ends at the same instant.
    const Date startOfDay = at(utc, 2025, 3, 12, 0);
    EXPECT_EQ(M::span(VoicePeriod::today, startOfDay, utc), (M::Span{startOfDay, startOfDay}));
    EXPECT_EQ(M::span(VoicePeriod::yesterday, startOfDay, utc),
              (M::Span{at(utc, 2025, 3, 11, 0), startOfDay}));

    // 16 March is the last day of a week that starts on Monday the 10th, but the first day of a
    // Sunday week. The same moment therefore gives two different starts.
    const Date sunday = at(utc, 2025, 3, 16, 9);
    EXPECT_EQ(M::span(VoicePeriod::thisWeek, sunday, mondayFirst).start, at(utc, 2025, 3, 10, 0));
    EXPECT_EQ(M::span(VoicePeriod::thisWeek, sunday, utc).start, at(utc, 2025, 3, 16, 0));

    // An unfinished day is compared with the same stretch of the day before, here midnight to
    // 10:00, so a morning isn't measured against a full day.
    const Date now = at(utc, 2025, 3, 12, 10);
    EXPECT_EQ(M::previousSpan(VoicePeriod::today, now, utc),
              (M::Span{at(utc, 2025, 3, 11, 0), at(utc, 2025, 3, 11, 10)}));
    // Today counts as one of the 30 days: 18 in February from the 11th, plus 12 in March.
    EXPECT_EQ(M::span(VoicePeriod::last30Days, now, utc).start, at(utc, 2025, 2, 11, 0));
    // The 30 days before are whole days, 20 in January and 10 in February, and end where the
    // current span starts. Unlike today's comparison, this one isn't cut off at 10:00.
    EXPECT_EQ(M::previousSpan(VoicePeriod::last30Days, now, utc),
              (M::Span{at(utc, 2025, 1, 12, 0), at(utc, 2025, 2, 11, 0)}));
    EXPECT_EQ(M::previousSpan(VoicePeriod::lastMonth, now, utc),
              (M::Span{at(utc, 2025, 1, 1, 0), at(utc, 2025, 2, 1, 0)}));
}

TEST(VoiceSkillRevenue, HistoryDecidesPartialAndPrevious) {
    // The 31st: this month began 30 days back, one day before the history.
    const Date the31st = at(utc, 2025, 3, 31, 12);
    // The last argument is the number of days of history, today included. Thirty days ending on 31
    // March start on 2 March. February lies wholly before that, so previous is absent rather than
    // 0.
    const auto month = M::revenue({}, VoicePeriod::thisMonth, the31st, utc, 30);
    EXPECT_TRUE(month.partial);
    EXPECT_EQ(month.historyStart, at(utc, 2025, 3, 2, 0));
    EXPECT_FALSE(month.previous);

    // On 1 May the history starts on 2 April, so last month lacks its first day and is partial.
    EXPECT_TRUE(M::revenue({}, VoicePeriod::lastMonth, at(utc, 2025, 5, 1, 12), utc, 30).partial);
    // February is short enough to fit: 30 days back from 1 March start on 31 January. The month
    // before is fully known, so its empty total is a real 0 and not an absent value.
    const auto march1 = M::revenue({}, VoicePeriod::thisMonth, at(utc, 2025, 3, 1, 12), utc, 30);
    EXPECT_FALSE(march1.partial);
    EXPECT_EQ(march1.previous, 0);
    EXPECT_FALSE(M::revenue({}, VoicePeriod::lastMonth, at(utc, 2025, 3, 1, 12), utc, 30).partial);

    const Date now = at(utc, 2025, 3, 12, 10);
    // With no entries there is no currency to pick, so the result falls back to USD. Both totals
    // are 0, yet the headline says there were no sales instead of "$0".
    const auto empty = M::revenue({}, VoicePeriod::today, now, utc, 30);
    EXPECT_EQ(empty.currency, "USD");
    EXPECT_EQ(empty.total, 0);
    EXPECT_EQ(empty.previous, 0);
    EXPECT_EQ(M::revenueHeadline(empty, VoicePeriod::today), "No sales yet today.");
    EXPECT_EQ(M::revenueHeadline(M::revenue({}, VoicePeriod::lastWeek, now, utc, 30), VoicePeriod::lastWeek),
              "No sales last week.");
    EXPECT_EQ(
        M::revenueHeadline(M::revenue({}, VoicePeriod::last30Days, now, utc, 30), VoicePeriod::last30Days),
        "No sales in the last 30 days.");
    // The comparison would start on 12 January, but the history only reaches back to 11 February.
    EXPECT_FALSE(M::revenue({}, VoicePeriod::last30Days, now, utc, 30).previous);
}

TEST(VoiceSkillRevenue, SumsMainCurrencyAndOthers) {
    const Date now = at(utc, 2025, 3, 12, 10);
    const std::vector<SalesEntry> entries{
        sale(at(utc, 2025, 3, 12, 8), 5000),
        sale(at(utc, 2025, 3, 12, 9), -1000, "USD", false),
        sale(now.adding(60), 2500),                // a minute ahead still counts for ongoing periods
        sale(at(utc, 2025, 3, 12, 9), 700, "EUR"), // another currency: in others, counted as paid
        sale(at(utc, 2025, 3, 12, 9), 300, "GBP"),
        sale(at(utc, 2025, 3, 12, 9), -300, "GBP"), // sums to 0: left out
        sale(at(utc, 2025, 3, 11, 9), 4000),        // yesterday before 10:00
        sale(at(utc, 2025, 3, 11, 11), 9999),       // yesterday after 10:00: not compared
    };
    // The total is 5000 - 1000 + 2500 = 6500. Paid counts entries in any currency whose flag is
    // set: two USD, one EUR and two GBP make 5, including the negative GBP one.
    const auto today = M::revenue(entries, VoicePeriod::today, now, utc, 30);
    EXPECT_EQ(today.total, 6500);
    EXPECT_EQ(today.paid, 5);
    EXPECT_EQ(today.previous, 4000);
    EXPECT_EQ(today.others, (std::map<std::string, std::int64_t>{{"EUR", 700}}));
    ASSERT_TRUE(today.delta());
    // (6500 - 4000) / 4000 is 62.5%. The delta keeps the fraction, and only the headline rounds it
    // to 63%.
    EXPECT_DOUBLE_EQ(*today.delta(), 62.5);
    EXPECT_EQ(M::revenueHeadline(today, VoicePeriod::today), "$65 today, up 63% from yesterday.");
    // As a period of its own, yesterday is a whole day, so the 11:00 sale counts too: 4000 + 9999.
    const auto yesterday = M::revenue(entries, VoicePeriod::yesterday, now, utc, 30);
    EXPECT_EQ(yesterday.total, 13999);

    // Entries that cancel out still mean something happened, so the headline is "$0 today." and
    // not "No sales yet today." Yesterday's total is 0, so no comparison follows.
    const std::vector<SalesEntry> cancelled{sale(at(utc, 2025, 3, 12, 8), 500),
                                            sale(at(utc, 2025, 3, 12, 9), -500, "USD", false)};
    EXPECT_EQ(M::revenueHeadline(M::revenue(cancelled, VoicePeriod::today, now, utc, 30), VoicePeriod::today),
              "$0 today.");
    // A negative total puts the minus sign before the currency symbol.
    const std::vector<SalesEntry> refunds{sale(at(utc, 2025, 3, 12, 8), -2500, "USD", false)};
    EXPECT_EQ(M::revenueHeadline(M::revenue(refunds, VoicePeriod::today, now, utc, 30), VoicePeriod::today),
              "-$25 today.");
}

TEST(VoiceSkillRevenue, ComparisonClauses) {
    // Sets only the two totals the wording depends on, so each check below isolates one
    // comparison.
    const auto with = [](std::int64_t total, std::optional<std::int64_t> previous) {
        M::Revenue r;
        r.total = total;
        r.previous = previous;
        return M::comparison(r, VoicePeriod::today);
    };
    // A drop of exactly 0.5% rounds away from zero to 1%. The next case, 0.25%, rounds to 0 and so
    // reads as "same".
    EXPECT_EQ(with(1990, 2000), "down 1% from yesterday");
    EXPECT_EQ(with(1995, 2000), "same as yesterday");
    EXPECT_EQ(with(2240, 2000), "up 12% from yesterday");
    EXPECT_EQ(with(32000, 2000), "up 1500% from yesterday");
    // A percentage of a negative base would mislead, so a previous total below zero is worded as
    // $0 and no percentage is given.
    EXPECT_EQ(with(300, -500), "up from $0 yesterday");
    // Zero against zero gives no clause at all, just like an unknown previous total.
    EXPECT_EQ(with(0, 0), std::nullopt);
    EXPECT_EQ(with(100, std::nullopt), std::nullopt);
    // 13300 / 110700 is about 12.01%, worded as 12%.
    M::Revenue week;
    week.total = 124000;
    week.previous = 110700;
    EXPECT_EQ(M::revenueHeadline(week, VoicePeriod::thisWeek), "$1,240 this week, up 12% from last week.");
}

TEST(VoiceSkillRevenue, Money) {
    // Cents show only below 100 units and only when they aren't zero: 1250 gives $12.50, 1200
    // gives $12, and 10050 rounds up to $101. The number of minor digits depends on the currency:
    // none for JPY, three for KWD. A code that isn't three letters can't be scaled, so the raw
    // amount is printed with the code as given.
    const std::vector<std::tuple<std::int64_t, std::string, std::string>> cases{
        {0, "usd", "$0"},       {1250, "USD", "$12.50"},         {9999, "USD", "$99.99"},
        {10050, "USD", "$101"}, {123456, "USD", "$1,235"},       {1200, "USD", "$12"},
        {500, "JPY", "¥500"},   {1234, "KWD", "KWD\u00A01.234"}, {1250, "EUR", "€12.50"},
        {-2500, "USD", "-$25"}, {1250, "usdx", "1250 usdx"},
    };
    for (const auto& [minor, code, text] : cases)
        EXPECT_EQ(M::money(minor, code), text) << minor << " " << code;
}

TEST(VoiceSkillRevenue, PeriodWords) {
    EXPECT_EQ(M::label(VoicePeriod::last30Days), "in the last 30 days");
    EXPECT_EQ(M::previousLabel(VoicePeriod::lastMonth), "the month before");
    EXPECT_EQ(M::title(VoicePeriod::thisWeek), "This week");
    // The last 30 days run up to now, so they are ongoing, while yesterday is already closed.
    EXPECT_TRUE(M::isOngoing(VoicePeriod::last30Days));
    EXPECT_FALSE(M::isOngoing(VoicePeriod::yesterday));
}

// ---- counts, durations and days

TEST(VoiceSkillWords, TokensOverSevenDays) {
    const Date friday = at(mondayFirst, 2025, 3, 14, 10); // fifth day of a Monday week
    // Counts are listed oldest first, ending with today. The week is five days old but only three
    // counts exist, so all are summed: 10 + 20 + 30.
    const auto three = M::tokens({10, 20, 30}, VoicePeriod::thisWeek, friday, mondayFirst);
    EXPECT_EQ(three, (M::Tokens{60, "this week", true}));
    // Last week can't be cut out of the list, so the newest seven counts stand in: 4 + 5 + ... +
    // 10 = 49. The label then names the days really summed, and exact is false.
    const std::vector<std::int64_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(M::tokens(ten, VoicePeriod::lastWeek, friday, mondayFirst),
              (M::Tokens{49, "in the last 7 days", false}));
    EXPECT_EQ(M::tokens(ten, VoicePeriod::thisMonth, friday, mondayFirst).exact, false);
    EXPECT_EQ(M::tokens(ten, VoicePeriod::today, friday, mondayFirst), (M::Tokens{10, "today", true}));
    EXPECT_EQ(M::tokens(ten, VoicePeriod::yesterday, friday, mondayFirst), (M::Tokens{9, "yesterday", true}));
    // On the first day of the week only today's count belongs to it, so the older nine are left
    // out.
    const Date monday = at(mondayFirst, 2025, 3, 10, 10);
    EXPECT_EQ(M::tokens(ten, VoicePeriod::thisWeek, monday, mondayFirst), (M::Tokens{10, "this week", true}));
}

TEST(VoiceSkillWords, NumberWords) {
    // One decimal is kept and a trailing .0 is dropped. Rounding can move a number up a unit:
    // 999,960,000 would be 1000.0 million, so it becomes 1 billion. Trillion is the largest unit,
    // so beyond it the number in front grows and is grouped.
    const std::vector<std::pair<std::int64_t, std::string>> tokenCases{
        {999'999, "999,999"},
        {1'000'000, "1 million"},
        {1'260'000, "1.3 million"},
        {2'000'000'000, "2 billion"},
        {999'960'000, "1 billion"},
        {1'200'000'000, "1.2 billion"},
        {999'990'000'000, "1 trillion"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372 trillion"},
    };
    for (const auto& [n, w] : tokenCases)
        EXPECT_EQ(M::tokenWords(n), w) << n;
    EXPECT_EQ(M::grouped(1234567), "1,234,567");
    EXPECT_EQ(M::grouped(-1200), "-1,200");
    // The smallest 64-bit value has no positive counterpart, so simply negating it before grouping
    // would overflow.
    EXPECT_EQ(M::grouped(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(M::plural(1, "minute"), "1 minute");
    EXPECT_EQ(M::plural(0, "minute"), "0 minutes");
    EXPECT_EQ(M::plural(1200, "item"), "1,200 items");
    // Irregular nouns pass their own plural, since the default only adds an s.
    EXPECT_EQ(M::plural(2, "child", "children"), "2 children");
}

TEST(VoiceSkillWords, Durations) {
    const double inf = std::numeric_limits<double>::infinity();
    // Under a minute, seconds are rounded, so 59.5 becomes a minute. Above it, a started minute
    // counts: 3601 seconds give 61 minutes. From a day on, minutes are dropped. Values that aren't
    // finite or positive give the minimum of one second. 1e30 is capped at the largest 64-bit
    // number of seconds, whose remainder of 15 hours 30 minutes shows as 15 hours.
    const std::vector<std::pair<double, std::string>> durations{
        {59.4, "59 seconds"},
        {59.5, "1 minute"},
        {120, "2 minutes"},
        {3600, "1 hour"},
        {3601, "1 hour 1 minute"},
        {86400, "1 day"},
        {90000, "1 day 1 hour"},
        {0, "1 second"},
        {-5, "1 second"},
        {std::nan(""), "1 second"},
        {inf, "1 second"},
        {-inf, "1 second"},
        {1e30, "106,751,991,167,300 days 15 hours"},
    };
    for (const auto& [s, w] : durations)
        EXPECT_EQ(M::durationWords(s), w) << s;
    // Time left is rounded up, so it never sounds shorter than it is. Seconds are spoken below ten
    // minutes; from there on only whole minutes are, so 601 gives 11.
    const std::vector<std::pair<double, std::string>> remaining{
        {0.2, "1 second"},
        {59.1, "1 minute"},
        {61, "1 minute 1 second"},
        {90, "1 minute 30 seconds"},
        {599, "9 minutes 59 seconds"},
        {600, "10 minutes"},
        {601, "11 minutes"},
        {std::nan(""), "1 second"},
    };
    for (const auto& [s, w] : remaining)
        EXPECT_EQ(M::remainingWords(s), w) << s;
}

TEST(VoiceSkillWords, AgoAndDays) {
    const Date now = at(utc, 2025, 3, 12, 22);
    // From 22:00, 21 hours back is 01:00 the same day and stays in hours, while 23 hours back
    // crosses midnight and becomes "yesterday". Hours are cut, not rounded: 5:59 gives 5. Moments
    // in the future count as "just now".
    const std::vector<std::pair<double, std::string>> ago{
        {59, "just now"},
        {-100, "just now"},
        {60, "1 minute ago"},
        {3600, "1 hour ago"},
        {5 * 3600 + 59 * 60, "5 hours ago"},
        {21 * 3600, "21 hours ago"}, // earlier today
        {23 * 3600, "yesterday"},
        {12 * 86400, "12 days ago"},
    };
    for (const auto& [back, w] : ago)
        EXPECT_EQ(M::agoWords(now.adding(-back), now, utc), w) << back;
    const Date morning = at(utc, 2025, 3, 12, 10);
    // Days are counted by calendar date: 36 hours before 10:00 is 22:00 on 10 March, two dates
    // back though only a day and a half has passed.
    EXPECT_EQ(M::agoWords(morning.adding(-36 * 3600), morning, utc), "2 days ago");
    EXPECT_EQ(M::agoWords(Date{-std::numeric_limits<double>::infinity()}, now, utc), "just now");

    const Date wed = at(utc, 2025, 3, 12, 10);
    EXPECT_EQ(M::dayText(at(utc, 2025, 3, 12, 15, 30), true, wed, utc), "today at 3:30\u202FPM");
    EXPECT_EQ(M::dayText(at(utc, 2025, 3, 13, 9), false, wed, utc), "tomorrow");
    EXPECT_EQ(M::dayText(at(utc, 2025, 3, 11, 9), false, wed, utc), "yesterday");
    // Four days ahead, the weekday alone is clear.
    EXPECT_EQ(M::dayText(at(utc, 2025, 3, 16, 9), true, wed, utc), "on Sunday at 9:00\u202FAM");
    // A week ahead falls on a Wednesday again, the same weekday as now, so the date is used. Past
    // days other than yesterday get a date too.
    EXPECT_EQ(M::dayText(at(utc, 2025, 3, 19, 9), false, wed, utc), "on Mar 19");
    EXPECT_EQ(M::dayText(at(utc, 2025, 3, 9, 9), false, wed, utc), "on Mar 9");
    // The locale changes the clock format to 24 hours, but the words stay English.
    EXPECT_EQ(M::dayText(at(utc, 2025, 3, 12, 15, 30), true, wed, Calendar("UTC", 1, "de_DE")),
              "today at 15:30");
}

TEST(VoiceSkillWords, SmallVocabularies) {
    // Hours 5 to 21 get a time of day. Night hours and impossible ones such as -3 fall back to
    // "Hi".
    EXPECT_EQ(M::greeting(4), "Hi");
    EXPECT_EQ(M::greeting(5), "Good morning");
    EXPECT_EQ(M::greeting(12), "Good afternoon");
    EXPECT_EQ(M::greeting(21), "Good evening");
    EXPECT_EQ(M::greeting(22), "Hi");
    EXPECT_EQ(M::greeting(-3), "Hi");
    EXPECT_TRUE(M::isWet("Rain"));
    EXPECT_TRUE(M::isWet("heavyrainshowers_day"));
    EXPECT_TRUE(M::isWet("sleet"));
    EXPECT_FALSE(M::isWet("clearsky_day"));
    EXPECT_FALSE(M::isWet("partlycloudy_night"));
    const Date t = at(utc, 2025, 3, 12, 10);
    // Snow counts as wet too, so the answer is the second entry and not the later rain.
    EXPECT_EQ(M::firstWet({{t, "cloudy"}, {t.adding(3600), "lightsnow"}, {t.adding(7200), "rain"}}),
              t.adding(3600));
    EXPECT_EQ(M::firstWet({{t, "cloudy"}}), std::nullopt);
    EXPECT_EQ(M::companyName("ibm"), "IBM");
    EXPECT_EQ(M::companyName("googl"), "Alphabet");
    EXPECT_EQ(M::companyName("btc-usd"), "Bitcoin");
    // Moves are fractions: 0.0004 is 0.04%, which rounds to 0.0% and therefore reads as flat.
    EXPECT_EQ(M::moveWords(0.0004), "flat");
    EXPECT_EQ(M::moveWords(0), "flat");
    EXPECT_EQ(M::moveWords(-0.0123), "down 1.2%");
    EXPECT_EQ(M::moveWords(0.0123), "up 1.2%");
    EXPECT_EQ(M::moveWords(std::nan("")), "flat");
    EXPECT_EQ(M::moveWords(std::numeric_limits<double>::infinity()), "flat");
    // Huge but finite moves are capped before they are formatted, which keeps the text to a
    // bounded length.
    EXPECT_EQ(M::moveWords(1e300), "up 9200000000000000000.0%");
    // Absent fields are skipped, and the full stop that ends the sentence isn't taken as part of
    // the link.
    EXPECT_EQ(M::meetingLink({std::nullopt, std::string("Join https://meet.google.com/abc-defg-hij.")}),
              "https://meet.google.com/abc-defg-hij");
}

// ---- matching and extraction

TEST(VoiceSkillMatch, MatchKeys) {
    EXPECT_EQ(M::matchKey("Morning Routine!"), "morning routine");
    // Accents are folded, case is dropped, and each run of punctuation, symbols or emoji becomes
    // one space, with none left at the ends.
    EXPECT_EQ(M::matchKey("Résumé—draft #2"), "resume draft 2");
    EXPECT_EQ(M::matchKey("Café 🚀 ÉCLAIR"), "cafe eclair");
    EXPECT_EQ(M::matchKey("!!!"), "");
}

TEST(VoiceSkillMatch, MatchShortcut) {
    struct Case {
        std::string spoken;
        std::vector<std::string> names;
        M::ShortcutMatch expected;
    };
    // Names are compared by match key, but returned as written. At most three others are
    // suggested, without the matched name or its duplicates. When nothing is alike, the shorter
    // name comes first and equals keep their order, as "ab" before "abc" and A, B, C show. A
    // spoken part is enough when it fits a single name, as "routine" does.
    const std::vector<Case> cases{
        {"Morning routine",
         {"Evening routine", "Morning Routine!"},
         {"Morning Routine!", {"Evening routine"}}},
        {"routine", {"Morning Routine"}, {"Morning Routine", {}}},
        {"play music", {"Play Some Music"}, {std::nullopt, {"Play Some Music"}}},
        {"!!!", {"A", "B", "C", "D"}, {std::nullopt, {"A", "B", "C"}}},
        {"zzz", {"abc", "ab"}, {std::nullopt, {"ab", "abc"}}},
        {"backup", {"Backup", "Backup", "Back up", "Focus"}, {"Backup", {"Back up", "Focus"}}},
        {"anything", {}, {std::nullopt, {}}},
        {"focus mode",
         {"Focus Mode", "Focus", "Mode", "Dark Mode", "Mood"},
         {"Focus Mode", {"Mode", "Focus", "Dark Mode"}}},
    };
    for (const auto& c : cases) {
        const auto got = M::matchShortcut(c.spoken, c.names);
        EXPECT_EQ(got.match, c.expected.match) << c.spoken;
        EXPECT_EQ(got.closest, c.expected.closest) << c.spoken;
    }
    // Two thirds is enough to be suggested in the table above, but not to be taken as the match.
    EXPECT_NEAR(M::similarity("play music", "play some music"), 2.0 / 3.0, 1e-9);
}

TEST(VoiceSkillMatch, ClipQuery) {
    // Filler words and the words naming the chosen kind are removed, and the rest becomes the
    // search text. Link wins over screenshot, which then stays in the search. "Text" sets no kind,
    // so it is searched for like an ordinary word.
    const std::vector<std::pair<std::string, M::ClipQuery>> cases{
        {"the link from that website", {ClipKind::link, "from"}},
        {"my screenshot with a link", {ClipKind::link, "screenshot with"}},
        {"Photos of Zoë", {ClipKind::image, "of zoe"}},
        {"the", {std::nullopt, ""}},
        {"Documents about taxes", {ClipKind::file, "about taxes"}},
        {"some text I copied", {std::nullopt, "text i copied"}},
    };
    for (const auto& [phrase, expected] : cases)
        EXPECT_EQ(M::clipQuery(phrase), expected) << phrase;
}

TEST(VoiceSkillMatch, TopProcess) {
    // The ps process that took the listing is skipped even with a higher load. The name is the
    // last part of the path.
    EXPECT_EQ(M::topProcess("  3.0 ps\n 2.5 /Applications/Safari.app/Contents/MacOS/Safari\n"),
              (M::TopProcess{"Safari", 2.5}));
    // A line without a readable number is skipped, and a decimal comma is accepted.
    EXPECT_EQ(M::topProcess("abc /usr/bin/foo\n12,5 /usr/bin/foo"), (M::TopProcess{"foo", 12.5}));
    EXPECT_EQ(M::topProcess("1.0 /usr/sbin/WindowServer"), (M::TopProcess{"WindowServer", 1.0}));
    EXPECT_EQ(M::topProcess("4.0\n\r\n4.0   \n 2.0 firefox-esr"), (M::TopProcess{"firefox-esr", 2.0}));
    EXPECT_EQ(M::topProcess(""), std::nullopt);
    // Neither nan nor 1e400, which is too large for a double, is a usable load, so no process
    // remains.
    EXPECT_EQ(M::topProcess("nan /bin/x\n1e400 /bin/y"), std::nullopt);
    EXPECT_EQ(M::topProcess(std::vector<M::ProcessLine>{{9, "ps"}, {5, "/usr/lib/firefox/firefox"}}),
              (M::TopProcess{"firefox", 5}));
    EXPECT_EQ(M::topProcess(std::vector<M::ProcessLine>{}), std::nullopt);
}

TEST(VoiceSkillMatch, UnitWordsAndClip) {
    EXPECT_EQ(M::unitWord("km", 1), "kilometre");
    EXPECT_EQ(M::unitWord("km", 1.5), "kilometres");
    // The singular depends on the size of the number and not its sign; 0 and fractions take the
    // plural.
    EXPECT_EQ(M::unitWord("km", -1), "kilometre");
    EXPECT_EQ(M::unitWord("km", 0), "kilometres");
    // Symbols are case-sensitive: lower-case "c" is unknown and comes back unchanged, while "C" is
    // Celsius.
    EXPECT_EQ(M::unitWord("c", 2), "c");
    EXPECT_EQ(M::unitWord("ft", 3), "feet");
    EXPECT_EQ(M::unitWord("C", 1), "degree Celsius");

    // The ellipsis counts towards the limit, leaving seven characters, "Hello w". The cut then
    // moves back to the end of a whole word.
    EXPECT_EQ(M::clip("Hello world", 8), "Hello…");
    // Without a space to go back to, the word itself is cut.
    EXPECT_EQ(M::clip("abcdefghij", 5), "abcd…");
    EXPECT_EQ(M::clip("Hello world", 11), "Hello world");
    // A limit of 1 leaves no room for text beside the ellipsis, so the text is returned whole.
    EXPECT_EQ(M::clip("a long text that goes on", 1), "a long text that goes on");
    // Runs of whitespace shrink to one space before measuring, so the text is five characters long
    // and fits even the smallest limit.
    for (int max : {5, 6, 40})
        EXPECT_EQ(M::clip("a\n\n  b  \nc", max), "a b c") << max;
    // The limit counts characters, not bytes: three characters of three bytes each, plus the
    // ellipsis, make 4.
    EXPECT_EQ(M::clip("日本語のテキスト", 4), "日本語…");
}
