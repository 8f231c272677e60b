/*
 * Feeds the alert tracker hand-made usage reports at fixed times and checks which cards come back,
 * then checks the choice of the limit shown at a glance and the wording of the cards. The tracker
 * remembers each window between calls to update, so the order of the calls within a test is part
 * of what is tested. The first report of a window only sets the starting point; later ones raise a
 * card when use climbs to a new step or the window starts over. No test reads the real clock.
 */
#include "QuorvelKit/Agents/LimitAlerts.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Kind = AILimitWindow::Kind;

namespace {

// The figures used below show where the steps lie: 81 and 85 raise a warning, 95 and 96 critical,
// and 100 reached.
const std::set<LimitAlertKind> kAll{LimitAlertKind::warning, LimitAlertKind::critical,
                                    LimitAlertKind::reached, LimitAlertKind::reset};
const Date kNow = Date::fromUnix(1'800'000'000);
// Three hours ahead, so a window with this reset time is still running at kNow.
const Date kReset = kNow.adding(3 * 3600);

// Keeps only the kinds, in order, for checks where the other fields of a card don't matter.
std::vector<LimitAlertKind> kinds(const std::vector<LimitAlert>& alerts) {
    std::vector<LimitAlertKind> out;
    for (const auto& a : alerts)
        out.push_back(a.kind);
    return out;
}

} // namespace

TEST(LimitAlertTracker, StepsRiseOncePerWindow) {
    LimitAlertTracker t;
    const auto claude = AIProvider::claude;
    auto at = [&](double used, std::optional<Date> reset = kReset) {
        return std::vector<AILimitWindow>{AILimitWindow(Kind::fiveHour, used, reset)};
    };
    EXPECT_TRUE(t.update(claude, at(90), kNow, kAll).empty()); // first sight: no card
    // The 90 seen first was already past the warning step and was recorded without a card, so 96
    // raises only the next step. The 97 that follows is on the same step and raises nothing.
    const auto critical = t.update(claude, at(96), kNow, kAll);
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_EQ(critical[0], (LimitAlert{claude, Kind::fiveHour, LimitAlertKind::critical, 96, kReset, kNow}));
    EXPECT_TRUE(t.update(claude, at(97), kNow, kAll).empty());

    struct Case {
        std::set<LimitAlertKind> enabled;
        LimitAlertKind expected;
    };
    // A jump from 50 to 100 passes three steps at once but gives a single card, for the highest
    // step that is enabled. With only warning enabled the card is a warning, though it still
    // reports 100.
    const Case jumps[] = {{kAll, LimitAlertKind::reached},
                          {{LimitAlertKind::warning, LimitAlertKind::critical}, LimitAlertKind::critical},
                          {{LimitAlertKind::warning}, LimitAlertKind::warning}};
    for (const auto& c : jumps) {
        LimitAlertTracker jump;
        jump.update(claude, at(50), kNow, c.enabled);
        const auto alerts = jump.update(claude, at(100), kNow, c.enabled);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].kind, c.expected);
        EXPECT_EQ(alerts[0].usedPercent, 100);
    }

    // Falling back to 75 doesn't lower the recorded step within a window, so a figure that wavers
    // around the threshold warns once and not on every rise.
    LimitAlertTracker wobble;
    wobble.update(claude, at(50), kNow, kAll);
    EXPECT_EQ(kinds(wobble.update(claude, at(85), kNow, kAll)), std::vector{LimitAlertKind::warning});
    EXPECT_TRUE(wobble.update(claude, at(75), kNow, kAll).empty());
    EXPECT_TRUE(wobble.update(claude, at(85), kNow, kAll).empty());
}

TEST(LimitAlertTracker, ResetCards) {
    const auto codex = AIProvider::codex;
    auto window = [](double used, Date reset) {
        return std::vector<AILimitWindow>{AILimitWindow(Kind::week, used, reset)};
    };
    LimitAlertTracker t;
    t.update(codex, window(90, kReset), kNow, kAll);
    // The report is the same as before and only the clock has moved. Reaching the reset time
    // exactly is enough for the card, which carries the last known use, 90.
    const auto reset = t.update(codex, window(90, kReset), kReset, kAll);
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0], (LimitAlert{codex, Kind::week, LimitAlertKind::reset, 90, kReset, kReset}));
    EXPECT_TRUE(t.update(codex, window(90, kReset), kReset.adding(60), kAll).empty());
    // The next window's report raises no second reset card and counts again.
    const Date next = kReset.adding(5 * 3600);
    // The window was already marked as over, so this report only starts the new one. Its steps
    // count from the beginning again, which is why 81 can warn next.
    EXPECT_TRUE(t.update(codex, window(10, next), kReset.adding(120), kAll).empty());
    EXPECT_EQ(kinds(t.update(codex, window(81, next), kReset.adding(180), kAll)),
              std::vector{LimitAlertKind::warning});

    // Reset is not among the enabled kinds, so the passing of the reset time raises no card.
    LimitAlertTracker quiet;
    quiet.update(codex, window(90, kReset), kNow, {LimitAlertKind::warning});
    EXPECT_TRUE(quiet.update(codex, window(90, kReset), kReset, {LimitAlertKind::warning}).empty());

    // First sight after the reset time: recorded as over; the next window raises nothing.
    LimitAlertTracker late;
    EXPECT_TRUE(late.update(codex, window(99, kNow.adding(-10)), kNow, kAll).empty());
    EXPECT_TRUE(late.update(codex, window(20, kNow.adding(7 * 86400)), kNow, kAll).empty());

    // A new window that starts high raises its step, not the reset.
    LimitAlertTracker high;
    high.update(codex, window(70, kReset), kNow, kAll);
    high.update(codex, window(90, kReset), kNow, kAll);
    EXPECT_EQ(kinds(high.update(codex, window(95, kReset.adding(86400)), kNow, kAll)),
              std::vector{LimitAlertKind::critical});
}

TEST(LimitAlertTracker, ResetTimesAndMissingOnes) {
    const auto claude = AIProvider::claude;
    LimitAlertTracker t;
    t.update(claude, {AILimitWindow(Kind::fiveHour, 50, kReset)}, kNow, kAll);
    // 20 minutes earlier: a stale report, ignored entirely.
    EXPECT_TRUE(
        t.update(claude, {AILimitWindow(Kind::fiveHour, 99, kReset.adding(-1200))}, kNow, kAll).empty());
    // The step is still 0 although 99 lies beyond critical, so the stale report left no trace.
    // begin() is enough because one window is tracked at this point.
    EXPECT_EQ(t.tracks().begin()->second.step, 0);
    // 10 minutes later: the same window; its reset time stays.
    EXPECT_EQ(kinds(t.update(claude, {AILimitWindow(Kind::fiveHour, 81, kReset.adding(600))}, kNow, kAll)),
              std::vector{LimitAlertKind::warning});
    // Keeping the first reset time stops small shifts from adding up until the window appears to
    // be a new one.
    EXPECT_EQ(t.tracks().begin()->second.resetsAt, kReset);

    LimitAlertTracker untimed;
    // Without a reset time, a clear fall from the highest use seen is the sign that a new window
    // has begun.
    auto plain = [](double used) { return std::vector<AILimitWindow>{AILimitWindow(Kind::fiveHour, used)}; };
    untimed.update(claude, plain(70), kNow, kAll);
    untimed.update(claude, plain(85), kNow, kAll);
    EXPECT_TRUE(untimed.update(claude, plain(60), kNow, kAll).empty()); // a fall of 25: same window
    const auto dropped = untimed.update(claude, plain(50), kNow, kAll); // 35 below the peak
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].kind, LimitAlertKind::reset);
    // The card reports the peak of the finished window, 85, and not the 50 that revealed the
    // change.
    EXPECT_EQ(dropped[0].usedPercent, 85);

    // Windows of one kind but another length are tracked apart; forget() clears all.
    t.update(claude,
             {AILimitWindow(Kind::other, 10, std::nullopt, 3600),
              AILimitWindow(Kind::other, 10, std::nullopt, 7200)},
             kNow, kAll);
    // One five-hour window is left from above, and the two others differ only in length, 3600 and
    // 7200 seconds, which makes three.
    EXPECT_EQ(t.tracks().size(), 3u);
    t.forget();
    EXPECT_TRUE(t.tracks().empty());
}

TEST(LimitGlance, PicksTheMostUsedConnectedLimit) {
    // Builds a snapshot that counts as connected unless a case asks for another status.
    auto snap = [](AIProvider p, std::vector<AILimitWindow> w,
                   AILimitSnapshot::Status s = AILimitSnapshot::Status::connected) {
        return AILimitSnapshot(p, s, std::move(w));
    };
    std::map<AIProvider, AILimitSnapshot> snaps{
        {AIProvider::claude, snap(AIProvider::claude, {AILimitWindow(Kind::fiveHour, 40)})},
        {AIProvider::codex, snap(AIProvider::codex, {AILimitWindow(Kind::fiveHour, 40)})}};
    // Both providers stand at 40, and the tie goes to Claude.
    EXPECT_EQ(LimitGlance::pick(snaps, kNow)->provider, AIProvider::claude);
    // 40.5 now beats 40 and is shown rounded, as 41.
    snaps[AIProvider::codex] = snap(AIProvider::codex, {AILimitWindow(Kind::fiveHour, 40.5)});
    EXPECT_EQ(LimitGlance::pick(snaps, kNow),
              (LimitGlance{AIProvider::codex, Kind::fiveHour, 41, AILimitLevel::normal}));

    // With no five-hour window in the snapshot, the weekly one is used.
    const std::map<AIProvider, AILimitSnapshot> weekly{
        {AIProvider::claude, snap(AIProvider::claude, {AILimitWindow(Kind::week, 12)})}};
    EXPECT_EQ(LimitGlance::pick(weekly, kNow),
              (LimitGlance{AIProvider::claude, Kind::week, 12, AILimitLevel::normal}));
    // The five-hour window ended a second ago, so its 97 counts as 0. It is still chosen over the
    // weekly 50, so within one provider the five-hour window goes first.
    const std::map<AIProvider, AILimitSnapshot> passed{
        {AIProvider::claude, snap(AIProvider::claude, {AILimitWindow(Kind::fiveHour, 97, kNow.adding(-1)),
                                                       AILimitWindow(Kind::week, 50)})}};
    EXPECT_EQ(LimitGlance::pick(passed, kNow),
              (LimitGlance{AIProvider::claude, Kind::fiveHour, 0, AILimitLevel::normal}));

    // Neither entry qualifies: one has a figure but is still waiting, the other is connected but
    // has no windows.
    const std::map<AIProvider, AILimitSnapshot> none{
        {AIProvider::claude,
         snap(AIProvider::claude, {AILimitWindow(Kind::fiveHour, 50)}, AILimitSnapshot::Status::waiting)},
        {AIProvider::codex, snap(AIProvider::codex, {})}};
    EXPECT_FALSE(LimitGlance::pick(none, kNow));
}

TEST(LimitAlertText, Words) {
    // 82.4 is shown as a whole number, 82, in both texts.
    const LimitAlert warning{
        AIProvider::claude, Kind::fiveHour, LimitAlertKind::warning, 82.4, std::nullopt, kNow};
    EXPECT_EQ(LimitAlertText::title(warning), "82% of your 5-hour limit used");
    EXPECT_EQ(LimitAlertText::headline(warning), "Claude Code \xC2\xB7 82% of 5-hour limit");
    const LimitAlert reached{
        AIProvider::codex, Kind::fiveHour, LimitAlertKind::reached, 100, std::nullopt, kNow};
    EXPECT_EQ(LimitAlertText::title(reached), "Limit reached");
    EXPECT_EQ(LimitAlertText::headline(reached), "Codex 5-hour limit reached");
    const LimitAlert reset{AIProvider::codex, Kind::week, LimitAlertKind::reset, 90, std::nullopt, kNow};
    EXPECT_EQ(LimitAlertText::title(reset), "Your Codex weekly limit has reset");
    // A reset card has one wording for both places, whereas the other kinds above have a longer
    // headline that names the provider.
    EXPECT_EQ(LimitAlertText::headline(reset), LimitAlertText::title(reset));
    const LimitAlert session{
        AIProvider::claude, Kind::fiveHour, LimitAlertKind::reset, 90, std::nullopt, kNow};
    // The five-hour window is called the session limit in reset texts, but the 5-hour limit in the
    // warning and reached texts.
    EXPECT_EQ(LimitAlertText::title(session), "Your Claude Code session limit has reset");
    EXPECT_EQ(LimitAlertKinds::title(LimitAlertKind::critical), "95%");
    EXPECT_EQ(LimitAlertKinds::fromRaw("reached"), LimitAlertKind::reached);
}
