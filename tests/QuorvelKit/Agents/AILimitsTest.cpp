/*
 * Pins the value types behind usage limits: a window's kind follows from its length in minutes,
 * its percentage is held to 0 to 100, its use drops to 0 once the reset time is reached, and a
 * snapshot sorts its windows by kind.
 */
#include "QuorvelKit/Agents/AILimits.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Kind = AILimitWindow::Kind;

TEST(AILimits, KindsOfWindowLengths) {
    // A length need not be exact: 240 and 360 still count as five hours, 239 and 361 do not. Zero
    // and negative lengths fall to other.
    const std::pair<std::int64_t, Kind> cases[] = {
        {239, Kind::other},   {240, Kind::fiveHour}, {300, Kind::fiveHour}, {360, Kind::fiveHour},
        {361, Kind::other},   {1440, Kind::day},     {10080, Kind::week},   {10201, Kind::other},
        {43200, Kind::month}, {45001, Kind::other},  {0, Kind::other},      {-5, Kind::other}};
    for (const auto& [minutes, kind] : cases)
        EXPECT_EQ(AILimitWindow::kindOf(minutes), kind) << minutes;
    EXPECT_EQ(AILimitWindow::kindFromRaw("fiveHour"), Kind::fiveHour);
    EXPECT_FALSE(AILimitWindow::kindFromRaw("hour"));
    EXPECT_EQ(aiProvider("codex"), AIProvider::codex);
    // Names match by case: "Claude" is not "claude".
    EXPECT_FALSE(aiProvider("Claude"));
}

TEST(AILimits, WindowsKeepTheirInvariantsAndReset) {
    const AILimitWindow high(Kind::fiveHour, 130);
    EXPECT_EQ(high.usedPercent, 100);
    EXPECT_EQ(high.length, 18000);
    EXPECT_EQ(AILimitWindow(Kind::week, -3).usedPercent, 0);
    // The kind other implies no length, unlike fiveHour with its 18000 seconds.
    EXPECT_FALSE(AILimitWindow(Kind::other, 5).length);

    const Date now = Date::fromUnix(1'000'000);
    const AILimitWindow past(Kind::fiveHour, 85, now.adding(-1));
    EXPECT_TRUE(past.hasReset(now));
    EXPECT_EQ(past.used(now), 0);
    EXPECT_EQ(past.level(now), AILimitLevel::normal);
    // The window has reset at the very second of its reset time, not one second later.
    const AILimitWindow atReset(Kind::fiveHour, 85, now);
    EXPECT_EQ(atReset.used(now), 0);
    EXPECT_EQ(AILimitWindow(Kind::fiveHour, 85, now.adding(1)).level(now), AILimitLevel::warning);

    // Both thresholds belong to the higher level: 80 is already a warning and 95 already critical.
    const std::pair<double, AILimitLevel> levels[] = {{79.99, AILimitLevel::normal},
                                                      {80, AILimitLevel::warning},
                                                      {94.9, AILimitLevel::warning},
                                                      {95, AILimitLevel::critical},
                                                      {100, AILimitLevel::critical}};
    for (const auto& [p, level] : levels)
        EXPECT_EQ(limitLevel(p), level) << p;

    // The JSON form stores what it is given.
    const AILimitWindow round(Kind::week, 42, now, 600);
    EXPECT_EQ(AILimitWindow::fromJson(round.toJson()), round);
    EXPECT_FALSE(AILimitWindow::fromJson(nlohmann::json::parse(R"({"kind":"year","usedPercent":1})")));
}

TEST(AILimits, SnapshotsOrderWindowsByKind) {
    // The two week windows keep the order they were given in, 1 before 4, so the sort must be
    // stable.
    const AILimitWindow week(Kind::week, 1), other(Kind::other, 2), five(Kind::fiveHour, 3),
        week2(Kind::week, 4);
    const AILimitSnapshot s(AIProvider::claude, AILimitSnapshot::Status::connected,
                            {week, other, five, week2});
    EXPECT_EQ(s.windows, (std::vector<AILimitWindow>{five, week, week2, other}));
}
