/*
 * Checks how a provider's limit report becomes the rows of the limits panel. The helpers build
 * windows whose reset times are counted from the fixed kNow, so the remaining time does not depend
 * on the clock. The tests follow the order of use: which windows are picked, whether windows, a
 * message or a connect prompt is shown, and the texts and level of one row.
 */
#include "QuorvelKit/AIUsage/AIUsageLimits.h"
#include "tests/QuorvelKit/AIUsage/AIUsageTestNow.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using AIUsageTest::kNow;

namespace {

// resetIn is in seconds from kNow: a negative value is a reset that has already passed, and
// nullopt a window that reports none.
AILimitWindow window(AILimitWindow::Kind kind, double used, std::optional<double> resetIn = 3600) {
    std::optional<Date> resetsAt;
    if (resetIn) resetsAt = kNow.adding(*resetIn);
    return AILimitWindow(kind, used, resetsAt, std::nullopt);
}

AILimitSnapshot snapshot(std::vector<AILimitWindow> windows,
                         AILimitSnapshot::Status status = AILimitSnapshot::Status::connected,
                         std::optional<std::string> message = std::nullopt) {
    return AILimitSnapshot(AIProvider::claude, status, std::move(windows), std::nullopt, std::nullopt, "",
                           std::move(message));
}

// Puts the chosen kinds in one list, the primary first, and skips an absent one, so a single
// comparison covers both picks.
std::vector<AILimitWindow::Kind> kinds(const std::optional<AILimitWindow>& a,
                                       const std::optional<AILimitWindow>& b) {
    std::vector<AILimitWindow::Kind> out;
    if (a) out.push_back(a->kind);
    if (b) out.push_back(b->kind);
    return out;
}

} // namespace

TEST(AIUsageLimits, PrimaryAndSecondaryNeverRepeatAKind) {
    using K = AILimitWindow::Kind;
    struct Case {
        const char* name;
        std::vector<K> windows;
        std::vector<K> shown;
    };
    // The order of the report does not decide alone: with day, month and week, the week comes
    // second although the month is listed before it. A kind given twice takes one place, so two
    // weeks leave the second place empty.
    const Case cases[] = {
        {"none", {}, {}},
        {"week only", {K::week}, {K::week}},
        {"five-hour and week", {K::fiveHour, K::week}, {K::fiveHour, K::week}},
        {"day and month", {K::day, K::month}, {K::day, K::month}},
        {"day, month and week", {K::day, K::month, K::week}, {K::day, K::week}},
        {"two weeks", {K::week, K::week}, {K::week}},
        {"week and other", {K::week, K::other}, {K::week, K::other}},
        {"five-hour twice and month", {K::fiveHour, K::fiveHour, K::month}, {K::fiveHour, K::month}},
    };
    for (const auto& c : cases) {
        std::vector<AILimitWindow> windows;
        for (K k : c.windows)
            windows.push_back(window(k, 10));
        const auto s = snapshot(windows);
        EXPECT_EQ(kinds(AIUsageLimits::primary(s), AIUsageLimits::secondary(s)), c.shown) << c.name;
    }
}

TEST(AIUsageLimits, ContentCases) {
    using S = AILimitSnapshot::Status;
    EXPECT_EQ(AIUsageLimits::content(snapshot({}, S::needsConnect)), AIUsageLimits::Content::connect);
    EXPECT_EQ(AIUsageLimits::content(snapshot({window(AILimitWindow::Kind::week, 5)})),
              AIUsageLimits::Content::windows);
    // Connected without a window: the message, not an empty row.
    EXPECT_EQ(AIUsageLimits::content(snapshot({})), AIUsageLimits::Content::message);
    // This text is used when the report brings no message of its own; the waiting report below has
    // one, and it is passed on unchanged.
    EXPECT_EQ(AIUsageLimits::message(snapshot({})), "Waiting for the first report.");
    const auto waiting = snapshot({}, S::waiting, "Codex reports its limits after its next reply.");
    EXPECT_EQ(AIUsageLimits::content(waiting), AIUsageLimits::Content::message);
    EXPECT_EQ(AIUsageLimits::message(waiting), "Codex reports its limits after its next reply.");
}

TEST(AIUsageLimits, RowAtNow) {
    using K = AILimitWindow::Kind;
    // 2 * 3600 + 14 * 60 seconds is written as hours and minutes, and the same text is repeated in
    // the spoken value.
    auto row = AIUsageLimits::row(window(K::week, 42, 2 * 3600 + 14 * 60), kNow);
    EXPECT_EQ(row.name, "Weekly");
    EXPECT_EQ(row.percentText, "42%");
    EXPECT_EQ(row.resetText, "2h 14m");
    EXPECT_EQ(row.accessibilityLabel, "Weekly limit");
    EXPECT_EQ(row.accessibilityValue, "42 percent used. Resets in 2h 14m");

    // The level comes from the unrounded figure.
    row = AIUsageLimits::row(window(K::fiveHour, 79.5), kNow);
    // The text rounds 79.5 up to 80% while the level is still normal, so the two can disagree
    // close to a threshold.
    EXPECT_EQ(row.percentText, "80%");
    EXPECT_EQ(row.level, AILimitLevel::normal);
    EXPECT_EQ(AIUsageLimits::row(window(K::fiveHour, 95), kNow).level, AILimitLevel::critical);

    // Reset 30 seconds ago: empty and normal until a fresh report.
    row = AIUsageLimits::row(window(K::fiveHour, 97, -30), kNow);
    // The report still says 97, but that figure belongs to the period that has ended, so the row
    // must not stay critical.
    EXPECT_EQ(row.used, 0);
    EXPECT_EQ(row.percentText, "0%");
    EXPECT_EQ(row.level, AILimitLevel::normal);
    EXPECT_EQ(row.resetText, "Reset");

    row = AIUsageLimits::row(window(K::other, 12.4, std::nullopt), kNow);
    EXPECT_EQ(row.name, "Limit");
    EXPECT_EQ(row.resetText, "—");
    // Without a reset time the spoken value stops after its first sentence and keeps the trailing
    // space.
    EXPECT_EQ(row.accessibilityValue, "12 percent used. ");

    EXPECT_EQ(AIUsageLimits::name(K::fiveHour), "5-hour");
    EXPECT_EQ(AIUsageLimits::name(K::day), "Daily");
    EXPECT_EQ(AIUsageLimits::name(K::month), "Monthly");
}
