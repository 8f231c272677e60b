/*
 * Checks the sizes and texts that the board derives from a finished summary, without building a
 * widget. Each test fills a summary, calls the static functions and then changes single fields to
 * reach the other wordings. Many functions take a flag that tells whether the logs have been read;
 * while it is false, placeholders stand in for the figures. The last two tests do the same for the
 * weekly line and the text of a hovered day.
 */
#include "QuorvelKit/AIUsage/AIUsageBoard.h"
#include "tests/QuorvelKit/AIUsage/AIUsageTestNow.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using AIUsageTest::kNow;

namespace {

// Zone, first weekday and locale are all given, so dates and month names come out the same on
// every machine.
const Calendar& english() {
    static const Calendar calendar("UTC", 1, "en_US");
    return calendar;
}

// The model figures add up to 1000, so Opus has exactly 62%. Prompts and sessions are both 1234 on
// purpose: the figure row groups the digits of the first and not of the second.
AIUsageSummary sampleSummary() {
    AIUsageSummary s;
    s.todayTokens = 45'300;
    s.streak = 3;
    s.bestStreak = 12;
    s.activeDays = 40;
    s.allTimeTokens = 1'234'567;
    s.firstDay = Date::fromUnix(1'741'305'600); // 2025-03-07
    s.dailyAverage = 45'300;
    s.busiestHour = 9;
    s.promptsToday = 1234;
    s.toolsToday = 56;
    s.sessionsToday = 1234;
    s.topProject = AIUsageSummary::Share{"quorvel", 30'000};
    s.models = {{"Opus", 620}, {"Sonnet", 300}, {"Haiku", 80}};
    return s;
}

} // namespace

TEST(AIUsageBoard, RowHeightsAreHeldBetweenTheirBounds) {
    // A third of 150 is far below 70, so both heights sit at their lower bounds, and 400 hits both
    // upper ones. Only 280 falls between them: 0.33 * 280 = 92.4, and 42 is 0.15 * 280. A negative
    // height is treated like a small one.
    EXPECT_EQ(AIUsageBoard::rows(150), (AIUsageBoard::Rows{70, 36}));
    EXPECT_EQ(AIUsageBoard::rows(400), (AIUsageBoard::Rows{104, 46}));
    EXPECT_EQ(AIUsageBoard::rows(280), (AIUsageBoard::Rows{0.33 * 280, 42}));
    EXPECT_EQ(AIUsageBoard::rows(-10), (AIUsageBoard::Rows{70, 36}));
    EXPECT_EQ(AIUsageBoard::limitsWidth(600), 0.34 * 600);
}

TEST(AIUsageBoard, StreakCard) {
    AIUsageSummary s = sampleSummary();
    EXPECT_EQ(AIUsageBoard::streakNumber(s, true), "3");
    EXPECT_EQ(AIUsageBoard::streakNumber(s, false), "—");
    EXPECT_EQ(AIUsageBoard::streakTrailing(s), "best 12");
    EXPECT_EQ(AIUsageBoard::streakCaption(s, true), "40 active days all told");
    EXPECT_EQ(AIUsageBoard::streakCaption(s, false), "Reading local logs…");
    EXPECT_EQ(AIUsageBoard::streakAccessibilityValue(s), "3 days. Best 12. 40 active days.");

    s.streak = 1;
    s.bestStreak = 1;
    s.activeDays = 1;
    EXPECT_EQ(AIUsageBoard::streakTrailing(s), std::nullopt); // equal to the best: no trailing text
    // Only a count of exactly 1 takes the singular; 0 reads "days".
    EXPECT_EQ(AIUsageBoard::streakUnit(s.streak), "day");
    EXPECT_EQ(AIUsageBoard::streakUnit(0), "days");
    EXPECT_EQ(AIUsageBoard::streakCaption(s, true), "1 active day all told");
    // The spoken value keeps its plural.
    EXPECT_EQ(AIUsageBoard::streakAccessibilityValue(s), "1 days. Best 1. 1 active days.");
}

TEST(AIUsageBoard, TokensCardCaptionAndTrailing) {
    AIUsageSummary s = sampleSummary();
    EXPECT_EQ(AIUsageBoard::tokensNumber(s, true), "45.3k");
    EXPECT_EQ(AIUsageBoard::tokensNumber(s, false), "—");
    EXPECT_EQ(AIUsageBoard::tokensTrailing(s), "peak 09:00");
    EXPECT_EQ(AIUsageBoard::totalLine(s, true, english()), "1.2M since Mar 7 · avg 45.3k/day");
    // The spoken value is the card's number, a full stop and the total line, so a change in either
    // text shows up here as well.
    EXPECT_EQ(AIUsageBoard::tokensAccessibilityValue(s, true, english()),
              "45.3k. 1.2M since Mar 7 · avg 45.3k/day");
    EXPECT_EQ(AIUsageBoard::totalLine(s, false, english()), "Reading local logs…");

    s.busiestHour = 17;
    EXPECT_EQ(AIUsageBoard::tokensTrailing(s), "peak 17:00");
    s.busiestHour.reset();
    EXPECT_EQ(AIUsageBoard::tokensTrailing(s), std::nullopt);
    // The parts go one by one: without an average the line ends after the date, and without a
    // first day it says that nothing is logged, even though the all-time total is still set.
    s.dailyAverage = 0;
    EXPECT_EQ(AIUsageBoard::totalLine(s, true, english()), "1.2M since Mar 7");
    s.firstDay.reset();
    EXPECT_EQ(AIUsageBoard::totalLine(s, true, english()), "Nothing logged yet");
    // The first day is written in the user's zone.
    s.firstDay = Date::fromUnix(1'741'305'600); // midnight UTC is still 6 March in New York
    EXPECT_EQ(AIUsageBoard::totalLine(s, true, Calendar("America/New_York", 1, "en_US")), "1.2M since Mar 6");
}

TEST(AIUsageBoard, HourBars) {
    // A bar's height is its share of the busiest hour times 24, but at least 2. Its second figure
    // is 1 for the current hour, 0.45 for another hour with tokens and 0.12 for one without.
    std::array<std::int64_t, 24> hours{};
    // All zero: two points high and faint, but the current hour in full tint.
    auto bars = AIUsageBoard::hourBars(hours, 9);
    ASSERT_EQ(bars.size(), 24u);
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(bars[size_t(h)], (AIUsageBoard::Bar{2, h == 9 ? 1.0 : 0.12})) << h;

    // The only hour with tokens is also the busiest, so even a single token fills the whole 24.
    hours[3] = 1; // a top below 2 reads as 1
    bars = AIUsageBoard::hourBars(hours, 9);
    EXPECT_EQ(bars[3], (AIUsageBoard::Bar{24, 0.45}));

    // With a top of 100, 50 tokens give 12 and 1 token gives 0.24. The current hour moves to 4,
    // which changes that bar's strength but not its height.
    hours[3] = 100;
    hours[4] = 50;
    hours[5] = 1;
    bars = AIUsageBoard::hourBars(hours, 4);
    EXPECT_EQ(bars[3], (AIUsageBoard::Bar{24, 0.45}));
    EXPECT_EQ(bars[4], (AIUsageBoard::Bar{12, 1}));
    EXPECT_EQ(bars[5], (AIUsageBoard::Bar{2, 0.45})); // 0.24 is raised to 2
}

TEST(AIUsageBoard, FigureRow) {
    AIUsageSummary s = sampleSummary();
    // The flag marks the two cells that hold a name instead of a number, and the note is set only
    // for the model's share: 620 of 1000 is 62%.
    const auto stats = AIUsageBoard::stats(s, true, "en_US");
    EXPECT_EQ(stats[0], (AIUsageBoard::Stat{"Prompts", "1,234", false, std::nullopt}));
    EXPECT_EQ(stats[1], (AIUsageBoard::Stat{"Tool calls", "56", false, std::nullopt}));
    EXPECT_EQ(stats[2], (AIUsageBoard::Stat{"Sessions", "1234", false, std::nullopt}));
    EXPECT_EQ(stats[3], (AIUsageBoard::Stat{"Project", "quorvel", true, std::nullopt}));
    EXPECT_EQ(stats[4], (AIUsageBoard::Stat{"Model · 7d", "Opus", true, "62%"}));

    // The grouping mark follows the locale passed in, not the default one.
    EXPECT_EQ(AIUsageBoard::stats(s, true, "de_DE")[0].value, "1.234");

    const auto reading = AIUsageBoard::stats(s, false, "en_US");
    EXPECT_EQ(reading[0].value, "—");
    EXPECT_EQ(reading[1].value, "—");
    EXPECT_EQ(reading[2].value, "—");

    // Once the logs are read, a dash means that there is no top project or model. The model cell
    // then loses its note too, so no percentage stands beside a dash.
    s.topProject.reset();
    s.models.clear();
    const auto empty = AIUsageBoard::stats(s, true, "en_US");
    EXPECT_EQ(empty[3].value, "—");
    EXPECT_EQ(empty[4], (AIUsageBoard::Stat{"Model · 7d", "—", true, std::nullopt}));

    // A family without tokens: the sum is taken as 1.
    s.models = {{"Opus", 0}};
    // Taking the sum as 1 avoids dividing zero by zero, and 0 / 1 gives 0%.
    EXPECT_EQ(AIUsageBoard::stats(s, true, "en_US")[4].note, "0%");
    // Halves round away from zero: 1 of 8 is 12.5%.
    s.models = {{"Opus", 1}, {"Sonnet", 7}};
    EXPECT_EQ(AIUsageBoard::stats(s, true, "en_US")[4].note, "13%");
}

TEST(AIUsageConsistency, Texts) {
    AIUsageSummary s;
    EXPECT_EQ(AIUsageConsistency::weekText(s, false), "Reading local logs…");
    EXPECT_EQ(AIUsageConsistency::weekText(s, true), "No activity this week");
    s.thisWeekTokens = 12'345;
    s.activeDays = 40;
    // Tokens already known for the week are shown even while the logs are still being read; the
    // placeholder is only for a week that stands at 0.
    EXPECT_EQ(AIUsageConsistency::weekText(s, false), "12.3k this week");
    EXPECT_EQ(AIUsageConsistency::accessibilityValue(s), "40 active days, 12.3k tokens this week");
}

TEST(AIUsageConsistency, HoveredDay) {
    AIUsageSummary s;
    const Date monday = Date::fromUnix(1'740'960'000); // 2025-03-03
    // Each entry starts with the date, the tokens and the prompts. The first day has none of them,
    // so its text is "No activity" and the prompt note is left out.
    s.heat = {{monday, 0, 0, 0}, {monday.adding(86400), 12'345, 4, 2}, {monday.adding(2 * 86400), 500, 1, 0}};
    using F = AIUsageConsistency::DayFigures;
    EXPECT_EQ(AIUsageConsistency::hovered(s, 0, english()), (F{"Mon, Mar 3", "No activity", std::nullopt}));
    EXPECT_EQ(AIUsageConsistency::hovered(s, 1, english()), (F{"Tue, Mar 4", "12.3k tokens", "· 4 prompts"}));
    // The prompt note keeps its plural, so a single prompt reads "1 prompts".
    EXPECT_EQ(AIUsageConsistency::hovered(s, 2, english()), (F{"Wed, Mar 5", "500 tokens", "· 1 prompts"}));
    // Out of range (the list shrank under the pointer): the legend shows.
    EXPECT_EQ(AIUsageConsistency::hovered(s, 3, english()), std::nullopt);
    EXPECT_EQ(AIUsageConsistency::hovered(s, -1, english()), std::nullopt);
    EXPECT_EQ(AIUsageConsistency::hovered(s, std::nullopt, english()), std::nullopt);
}
