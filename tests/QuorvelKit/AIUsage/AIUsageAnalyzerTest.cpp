/*
 * Drives the analyzer through its stages: raw records become day totals keyed by calendar day, a
 * saved and a fresh set of days are merged, and a summary is worked out from the days at a given
 * moment. Times are fixed Unix seconds and zones are named outright, so no result depends on the
 * machine's clock or settings. The last tests cover what the stages lean on: model families, day
 * keys, short number texts and the JSON form of a day.
 */
#include "QuorvelKit/AIUsage/AIUsageAnalyzer.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Kind = AIUsageEntry::Kind;

namespace {

// Every reply built here has the key "k", and the first test still expects three replies on one
// day, so days() counts records as they come and does not drop repeated keys.
AIUsageEntry reply(double at, std::int64_t tokens, std::string model = "claude-opus-4-1",
                   std::string project = "app", std::string session = "s1") {
    return AIUsageEntry{Date::fromUnix(at), std::move(model),  tokens, std::move(session), "k",
                        Kind::reply,        std::move(project)};
}

// Fields other than tokens and prompts keep their defaults, so hours, models and projects must be
// filled in by the tests that need them.
AIUsageDay day(std::int64_t tokens, std::int64_t prompts = 0) {
    AIUsageDay d;
    d.tokens = tokens;
    d.prompts = prompts;
    return d;
}

} // namespace

TEST(AIUsageAnalyzer, DaysCountRecordsInTheCalendarsHoursAcrossDaylightSaving) {
    const Calendar newYork("America/New_York");
    const std::vector<AIUsageEntry> entries = {
        reply(1730611800, 10),                    // 2024-11-03 05:30Z = 01:30 EDT
        reply(1730615400, 20, "gpt-5-codex", ""), // 06:30Z = 01:30 EST (the repeated hour)
        reply(1730619000, 40),                    // 07:30Z = 02:30 EST
        reply(1710055800, 5),                     // 2024-03-10 07:30Z = 03:30 EDT (02:00 skipped)
        AIUsageEntry{Date::fromUnix(1730619000), "", 0, "s2", "p", Kind::prompt, ""},
        AIUsageEntry{Date::fromUnix(1730619000), "", 0, "", "t", Kind::tool, "app"},
    };
    const auto days = AIUsageAnalyzer::days(entries, newYork);
    ASSERT_EQ(days.size(), 2u);
    // The day holds 10 + 20 + 40 = 70 tokens. The prompt and the tool call carry none, and only
    // raise their own counts.
    const AIUsageDay& fallBack = days.at("2024-11-03");
    EXPECT_EQ(fallBack.tokens, 70);
    EXPECT_EQ(fallBack.replies, 3);
    EXPECT_EQ(fallBack.prompts, 1);
    EXPECT_EQ(fallBack.tools, 1);
    // The sessions are "s1" and "s2"; the tool record's empty session is not counted as a third.
    EXPECT_EQ(fallBack.sessions, 2);
    // The hour is read off the wall clock, so 01:30 before and 01:30 after the clocks go back
    // share one slot: 10 + 20 = 30.
    EXPECT_EQ(fallBack.hours[1], 30);
    EXPECT_EQ(fallBack.hours[2], 40);
    EXPECT_EQ(fallBack.models, (std::map<std::string, std::int64_t>{{"GPT-5 Codex", 20}, {"Opus", 50}}));
    // The 20 tokens of the reply without a project are in the day's total but get no entry here,
    // which leaves 10 + 40 = 50 for "app".
    EXPECT_EQ(fallBack.projects, (std::map<std::string, std::int64_t>{{"app", 50}}));
    EXPECT_EQ(days.at("2024-03-10").hours[3], 5);
}

// Runs the same days through two calendars that differ in zone and first weekday. Only
// thisWeekTokens and the start of the heat grid may differ: the Sunday's single token belongs to
// the current week in New York (107) but not in Berlin (106).
TEST(AIUsageAnalyzer, SummaryInSundayAndMondayFirstWeeks) {
    // Wednesday 2025-03-12, 15:00 in each zone.
    struct Case {
        const char* zone;
        int firstWeekday;
        double now;
        std::int64_t thisWeek;
    };
    const Case cases[] = {{"America/New_York", 1, 1741806000, 1 + 2 + 4 + 100}, // Sun 9 ... Wed 12
                          {"Europe/Berlin", 2, 1741788000, 2 + 4 + 100}};       // Mon 10 ... Wed 12
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const Calendar calendar(c.zone, c.firstWeekday);
        const Date now = Date::fromUnix(c.now);
        AIUsageDays days;
        days["2025-03-08"] = day(8, 1); // Saturday
        days["2025-03-09"] = day(1);    // Sunday
        days["2025-03-10"] = day(2);
        days["2025-03-11"] = day(4);
        AIUsageDay today = day(100, 2);
        today.hours[9] = 60;
        today.hours[14] = 60; // a tie: the earlier hour
        // The nameless project has the most tokens but cannot be the top one, and "app" and "site"
        // tie at 70, where "app" is expected.
        today.projects = {{"app", 70}, {"site", 70}, {"", 90}};
        today.models = {{"Opus", 60}, {"Sonnet", 40}};
        days["2025-03-12"] = today;
        days["2025-03-20"] = day(1000);  // after today: all-time only
        days["2025-3"] = day(10000);     // not a date: all-time only
        days["2025-02-10"] = day(50, 0); // 30 days back: in the average
        const auto s = AIUsageAnalyzer::summary(days, now, calendar);
        EXPECT_EQ(s.todayTokens, 100);
        // These are the seven days that end today, oldest first: 6 and 7 March have no entry and
        // read 0. They add up to weekTokens, 115, whatever day the calendar week starts on.
        EXPECT_EQ(s.days, (std::array<std::int64_t, 7>{0, 0, 8, 1, 2, 4, 100}));
        EXPECT_EQ(s.weekTokens, 115);
        EXPECT_EQ(s.busiestHour, 9);
        EXPECT_EQ(s.topProject, (AIUsageSummary::Share{"app", 70}));
        EXPECT_EQ(s.models.front().name, "Opus");
        // 8 to 12 March are five days without a gap; 10 February stands alone and 20 March lies
        // after today.
        EXPECT_EQ(s.streak, 5);
        EXPECT_EQ(s.bestStreak, 5);
        // The five days of the streak and 10 February count; the future day and the key that is no
        // date do not, although both are in the all-time total.
        EXPECT_EQ(s.activeDays, 6);
        EXPECT_EQ(s.allTimeTokens, 11165);
        EXPECT_EQ(s.thisWeekTokens, c.thisWeek);
        // Today is left out because it is still running, and the sum is divided by the five days
        // that have an entry, not by the calendar days between them: 65 / 5 = 13.
        EXPECT_EQ(s.dailyAverage, (8 + 1 + 2 + 4 + 50) / 5);
        EXPECT_EQ(s.firstDay, AIUsageAnalyzer::date("2025-02-10", calendar));
        // Stops the test here if the grid is empty, since front() and back() below would then be
        // undefined behaviour.
        ASSERT_FALSE(s.heat.empty());
        EXPECT_EQ(calendar.weekday(s.heat.front().date), c.firstWeekday);
        EXPECT_EQ(s.heat.back().date, calendar.startOfDay(now));
        // The grid starts on a first weekday and ends today, so 52 full weeks plus the 1 to 7 days
        // of the current week give 365 to 371.
        EXPECT_GE(s.heat.size(), 365u);
        EXPECT_LE(s.heat.size(), 371u);
        EXPECT_EQ(s.heatCuts.size(), 3u);
    }
}

TEST(AIUsageAnalyzer, StreaksHeatAndAnEmptyHistory) {
    const Calendar utc("UTC");
    const Date now = Date::fromUnix(1741795200 + 3600); // 2025-03-12 01:00
    const auto empty = AIUsageAnalyzer::summary({}, now, utc);
    EXPECT_TRUE(empty.isEmpty());
    // Even an empty history gets its grid of days, so the grid is cleared before the comparison
    // with the plain empty summary.
    AIUsageSummary withoutHeat = empty;
    withoutHeat.heat.clear();
    EXPECT_EQ(withoutHeat, AIUsageSummary::empty());
    EXPECT_EQ(empty.busiestHour, std::nullopt);

    // The second day has a prompt but no tokens and still counts as active, which makes the streak
    // 2.
    AIUsageDays days{{"2025-03-10", day(5)}, {"2025-03-11", day(0, 1)}};
    EXPECT_EQ(AIUsageAnalyzer::summary(days, now, utc).streak, 2); // nothing yet today
    days["2025-03-12"] = day(1);
    EXPECT_EQ(AIUsageAnalyzer::summary(days, now, utc).streak, 3);
    // With the 11th gone, today stands alone and the 10th no longer joins on, so the streak falls
    // from 3 to 1.
    days.erase("2025-03-11");
    EXPECT_EQ(AIUsageAnalyzer::summary(days, now, utc).streak, 1);

    const auto s = AIUsageAnalyzer::summary({{"2025-03-11", day(0, 3)}, {"2025-03-12", day(40)}}, now, utc);
    // Only one day has tokens, so all three cuts fall on its 40. A day equal to the cuts stays at
    // level 1, the lowest level of an active day.
    EXPECT_EQ(s.heatCuts, (std::vector<std::int64_t>{40, 40, 40}));
    EXPECT_EQ(s.level(s.heat.back()), 1);
    EXPECT_EQ(s.level(s.heat[s.heat.size() - 2]), 1); // prompts without tokens
    EXPECT_EQ(s.level(s.heat.front()), 0);
}

TEST(AIUsageAnalyzer, MergeFamiliesKeysAndTexts) {
    AIUsageDay saved = day(100, 1), fewer = day(90, 9), equal = day(100, 1);
    equal.tools = 0;
    // Only days present on both sides are compared; "c" and "d" each exist on one side and are
    // carried over as they are.
    const auto merged = AIUsageAnalyzer::merge({{"a", saved}, {"b", saved}, {"c", day(1)}},
                                               {{"a", fewer}, {"b", equal}, {"d", day(3)}});
    EXPECT_EQ(merged.at("a"), saved);  // fewer tokens never replace, whatever the prompts
    EXPECT_EQ(merged.at("c"), day(1)); // days the scan no longer sees stay
    EXPECT_EQ(merged.at("d"), day(3));

    // GPT names keep every part, with a hyphen after the prefix and spaces further on, while other
    // names are cut to a single part. For Claude that is the one after the prefix, so "codex" in a
    // Claude name changes nothing. A bare "claude-" has no such part and comes back unchanged.
    const std::pair<const char*, const char*> families[] = {{"gpt-5-codex", "GPT-5 Codex"},
                                                            {"gpt-4o-mini", "GPT-4o Mini"},
                                                            {"gpt-5.1-codex-max", "GPT-5.1 Codex Max"},
                                                            {"GPT-5", "GPT-5"},
                                                            {"gpt-", "GPT"},
                                                            {"claude-opus-4-1", "Opus"},
                                                            {"claude-sonnet-codex", "Sonnet"},
                                                            {"claude-3-x", "3"},
                                                            {"mistral-large", "Mistral"},
                                                            {"", ""},
                                                            {"claude-", "claude-"}};
    for (const auto& [model, family] : families)
        EXPECT_EQ(AIUsageAnalyzer::family(model), family) << model;

    const Calendar utc("UTC");
    // Month and day may be written without a leading zero, but all three parts must be there.
    // dayKey() writes the padded form, which also makes the keys sort by date.
    EXPECT_EQ(AIUsageAnalyzer::date("2025-3-7", utc), AIUsageAnalyzer::date("2025-03-07", utc));
    EXPECT_FALSE(AIUsageAnalyzer::date("2025-03", utc));
    EXPECT_EQ(AIUsageAnalyzer::dayKey(Date::fromUnix(1741356309), utc), "2025-03-07");

    // One decimal is kept for small figures and a zero decimal is dropped: 1500 gives 1.5k and
    // 1000 gives 1k, while 123456 gives 123k. The unit is chosen before rounding, so 999999
    // becomes 1000k and not 1M. Negative values are not shortened.
    const std::pair<std::int64_t, const char*> texts[] = {
        {999, "999"},     {1000, "1k"},      {1500, "1.5k"},  {12345, "12.3k"},     {99950, "100k"},
        {123456, "123k"}, {999999, "1000k"}, {2000000, "2M"}, {1234567890, "1.2B"}, {-5000, "-5000"}};
    for (const auto& [value, text] : texts)
        EXPECT_EQ(AIUsageAnalyzer::compact(value), text) << value;
}

TEST(AIUsageDay, LenientDecodingAndStrictTypes) {
    // An hours list of the wrong length is replaced by 24 zeros and an unknown key is ignored,
    // while a wrong type or a number beyond 64 bits rejects the whole day.
    const auto partial =
        AIUsageDay::fromJson(nlohmann::json::parse(R"({"tokens":5,"hours":[1,2,3],"extra":"x"})"));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->tokens, 5);
    EXPECT_EQ(partial->hours, (std::array<std::int64_t, 24>{}));
    EXPECT_FALSE(AIUsageDay::fromJson(nlohmann::json::parse(R"({"hours":["a"]})")));
    EXPECT_FALSE(AIUsageDay::fromJson(nlohmann::json::parse(R"({"tokens":"5"})")));
    EXPECT_FALSE(AIUsageDay::fromJson(nlohmann::json::parse(R"({"tokens":1e30})")));
    AIUsageDay full = day(7, 2);
    full.models = {{"Opus", 7}};
    full.hours[3] = 7;
    const auto json = full.toJson();
    // A plain nlohmann object sorts its keys and would put "hours" before "tokens", so this shows
    // that toJson() keeps an order of its own.
    EXPECT_EQ(json.begin().key(), "tokens");
    EXPECT_EQ(AIUsageDay::fromJson(nlohmann::json::parse(json.dump())), full);
}

TEST(AIUsageAnalyzer, MergeTiesFallToRepliesThenPromptsAndToolsThenTheFreshDay) {
    auto make = [](std::int64_t tokens, std::int64_t replies, std::int64_t prompts, std::int64_t tools,
                   std::int64_t sessions) {
        AIUsageDay d;
        d.tokens = tokens;
        d.replies = replies;
        d.prompts = prompts;
        d.tools = tools;
        d.sessions = sessions; // tells the two apart when all the compared counts tie
        return d;
    };
    const AIUsageDay saved = make(100, 5, 2, 2, 1);
    struct Case {
        const char* what;
        AIUsageDay fresh;
        bool freshWins;
    };
    // Prompts and tools are compared as one sum, which is 2 + 2 = 4 for the saved day: 0 + 5 wins,
    // 3 + 0 loses even with more prompts, and 1 + 3 ties and goes to the fresh day.
    const Case cases[] = {
        {"more tokens win, whatever else", make(101, 0, 0, 0, 2), true},
        {"fewer tokens lose, whatever else", make(99, 50, 50, 50, 2), false},
        {"equal tokens: more replies win", make(100, 6, 0, 0, 2), true},
        {"equal tokens: fewer replies lose", make(100, 4, 9, 9, 2), false},
        {"then more prompts and tools win", make(100, 5, 0, 5, 2), true},
        {"then fewer prompts and tools lose", make(100, 5, 3, 0, 2), false},
        {"a full tie takes the fresh day", make(100, 5, 1, 3, 2), true},
    };
    for (const auto& c : cases) {
        const auto merged = AIUsageAnalyzer::merge({{"d", saved}}, {{"d", c.fresh}});
        EXPECT_EQ(merged.at("d"), c.freshWins ? c.fresh : saved) << c.what;
    }
}
