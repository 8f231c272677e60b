/*
 * Checks how limit reports are read from JSON: a Claude status line is parsed and then merged with
 * other reports, while Codex log lines are parsed one by one or the latest is picked from a block.
 * Both parsers yield AILimitWindow values and give no report when no usable window is found. The
 * caller passes in the current time, which keeps the results fixed.
 */
#include "QuorvelKit/Agents/AILimitReports.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Kind = AILimitWindow::Kind;

namespace {
// The same moment as codexLine's default timestamp, so the two must be changed together.
const Date kAt = Date::fromUnix(1'757'671'200); // 2025-09-12T10:00:00Z
}

TEST(ClaudeLimitReport, ParsesTheSavedStatusLine) {
    const auto weekly =
        ClaudeLimitReport::parse(R"({"rate_limits":{"seven_day":{"used_percentage":42}}})", kAt);
    ASSERT_TRUE(weekly);
    EXPECT_FALSE(weekly->fiveHour);
    EXPECT_EQ(weekly->week, AILimitWindow(Kind::week, 42));
    EXPECT_EQ(weekly->week->length, 604800);

    const auto both = ClaudeLimitReport::parse(
        R"({"session_id":"x","rate_limits":{"five_hour":{"used_percentage":130,"resets_at":1757674800.5},"seven_day":{"used_percentage":"9"}}})",
        kAt);
    ASSERT_TRUE(both);
    // 130 percent is held to 100, and the half second of the reset time is kept.
    EXPECT_EQ(both->fiveHour, AILimitWindow(Kind::fiveHour, 100, Date::fromUnix(1757674800.5)));
    EXPECT_FALSE(both->week); // a percentage written as text is not a number
    EXPECT_EQ(both->windows().size(), 1u);

    // A window whose percentage cannot be read is dropped, and a report left without windows is no
    // report.
    for (const char* bad : {R"({"rate_limits":{}})", R"([{"rate_limits":{}}])", "",
                            R"({"rate_limits":{"five_hour":{"used_percentage":"5"}}})"})
        EXPECT_FALSE(ClaudeLimitReport::parse(bad, kAt)) << bad;
}

TEST(ClaudeLimitReport, MergeKeepsTheCurrentWindowWithTheHighestUse) {
    auto report = [](std::optional<AILimitWindow> five, std::optional<AILimitWindow> week, double received) {
        return ClaudeLimitReport{five, week, Date::fromUnix(received)};
    };
    const Date r = kAt.adding(3600);
    const AILimitWindow a(Kind::fiveHour, 40, r), b(Kind::fiveHour, 55, r.adding(30));
    // The resets are 30 seconds apart and count as the same window, so the higher use, 55, wins.
    // The swapped order below shows that neither list order nor receive time decides.
    EXPECT_EQ(ClaudeLimitReport::merge({report(a, {}, 1), report(b, {}, 2)})->fiveHour, b);
    EXPECT_EQ(ClaudeLimitReport::merge({report(b, {}, 1), report(a, {}, 2)})->fiveHour, b);
    // Two hours apart: the later reset is the newer window, whatever its use.
    const AILimitWindow later(Kind::fiveHour, 5, r.adding(7200));
    EXPECT_EQ(ClaudeLimitReport::merge({report(later, {}, 1), report(b, {}, 2)})->fiveHour, later);
    // A reset time beats none.
    const AILimitWindow undated(Kind::fiveHour, 90);
    EXPECT_EQ(ClaudeLimitReport::merge({report(a, {}, 1), report(undated, {}, 2)})->fiveHour, a);

    const AILimitWindow week(Kind::week, 12);
    // Each window is merged on its own: the week comes from the one report that has it. The
    // receive time is the latest of the three, 36300, though that report is neither the last in
    // the list nor the one with the week.
    const auto merged =
        ClaudeLimitReport::merge({report({}, week, 36000), report(a, {}, 36300), report(b, {}, 36120)});
    EXPECT_EQ(merged->receivedAt, Date::fromUnix(36300));
    EXPECT_EQ(merged->week, week);
    EXPECT_FALSE(ClaudeLimitReport::merge({}));
}

namespace {
// Wraps a rate_limits value in a whole log line. The limits are pasted in as they are and must be
// JSON themselves; the timestamp goes between quotes and may be garbage.
std::string codexLine(const std::string& limits, const std::string& timestamp = "2025-09-12T10:00:00Z") {
    return R"({"timestamp":")" + timestamp +
           R"(","type":"event_msg","payload":{"type":"token_count","info":null,"rate_limits":)" + limits +
           "}}";
}
} // namespace

TEST(CodexLimitReport, ParsesTokenCountLines) {
    // The line's own timestamp wins over the time passed in, here 0, and resets_in_seconds counts
    // from it: kAt + 3600. Lengths become seconds: 300 * 60 = 18000 and 10080 * 60 = 604800.
    const auto report = CodexLimitReport::parse(
        codexLine(
            R"({"limit_id":"codex","plan_type":"plus","primary":{"used_percent":12.5,"window_minutes":300,"resets_at":1757689200},"secondary":{"used_percent":3,"window_minutes":10080,"resets_in_seconds":3600}})"),
        Date::fromUnix(0));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->windows, (std::vector<AILimitWindow>{
                                   AILimitWindow(Kind::fiveHour, 12.5, Date::fromUnix(1757689200), 18000),
                                   AILimitWindow(Kind::week, 3, kAt.adding(3600), 604800)}));
    EXPECT_EQ(report->plan, "plus");
    EXPECT_EQ(report->observedAt, kAt);
    EXPECT_TRUE(report->dated);

    // A length that fits no known kind is still kept: 60 * 60 = 3600.
    const auto hourly =
        CodexLimitReport::parse(codexLine(R"({"primary":{"used_percent":1,"window_minutes":60}})"), kAt);
    EXPECT_EQ(hourly->windows[0].kind, Kind::other);
    EXPECT_EQ(hourly->windows[0].length, 3600);
    // Without window_minutes the primary window is taken as the five-hour one.
    const auto plain = CodexLimitReport::parse(codexLine(R"({"primary":{"used_percent":1}})"), kAt);
    EXPECT_EQ(plain->windows[0], AILimitWindow(Kind::fiveHour, 1));

    // Another limit_id is refused, while a line without one, as above, is accepted.
    EXPECT_FALSE(
        CodexLimitReport::parse(codexLine(R"({"limit_id":"other","primary":{"used_percent":1}})"), kAt));
    // 1e30 minutes is beyond a 64-bit count, so it must be refused before it is turned into an
    // integer.
    EXPECT_FALSE(
        CodexLimitReport::parse(codexLine(R"({"primary":{"used_percent":1,"window_minutes":1e30}})"), kAt));
    EXPECT_FALSE(CodexLimitReport::parse(R"({"type":"event_msg","payload":{"type":"agent_message"}})", kAt));

    // An unreadable timestamp: dated now, and marked undated.
    const Date now = kAt.adding(99);
    const auto undated =
        CodexLimitReport::parse(codexLine(R"({"primary":{"used_percent":1}})", "yesterday"), now);
    EXPECT_EQ(undated->observedAt, now);
    EXPECT_FALSE(undated->dated);
    // Fractions of a second and a numeric offset are both readable timestamps.
    EXPECT_TRUE(CodexLimitReport::parse(
                    codexLine(R"({"primary":{"used_percent":1}})", "2025-09-12T10:00:00.250+02:00"), now)
                    ->dated);
}

TEST(CodexLimitReport, LatestInABlock) {
    // The cast makes the text 3 instead of 3.000000.
    auto line = [](double used, const std::string& ts) {
        return codexLine(R"({"primary":{"used_percent":)" + std::to_string(static_cast<int>(used)) + "}}",
                         ts);
    };
    const std::string block = "partial line\n" + line(1, "2025-09-12T09:00:00Z") + "\n" +
                              line(2, "2025-09-12T09:30:00Z") + "\n\n" + line(3, "2025-09-12T09:30:00Z") +
                              "\n" + line(4, "garbled") + "\n";
    const auto latest = CodexLimitReport::latest(block, kAt.adding(86400));
    ASSERT_TRUE(latest);
    // The undated line is last and carries `now`, yet ranks below dated ones.
    EXPECT_EQ(latest->windows[0].usedPercent, 3);
    EXPECT_FALSE(CodexLimitReport::latest("nothing here\n", kAt));
    EXPECT_EQ(CodexLimitReport::needle(), "\"token_count\"");
}
