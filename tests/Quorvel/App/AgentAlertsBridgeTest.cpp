// The settings window switches the real hooks and card settings through
// the bridge: what it sets must land in the alert centre (and its files),
// and what the centre does must reach the window as `changed`.
#include "Quorvel/App/AgentAlertsBridge.h"

#include "tests/Quorvel/Features/Alerts/AlertsFixture.h"

#include <QFile>
#include <QSignalSpy>

namespace Quorvel::Testing {
namespace {

// Adds nothing to AlertsFixture; the class only gives these tests a suite name of their own.
class AgentAlertsBridgeTest : public AlertsFixture {};

TEST_F(AgentAlertsBridgeTest, HookSwitchesInstallIntoTheAgentsOwnFiles) {
    AgentAlerts& centre = make();
    AgentAlertsBridge bridge(centre);
    // A spy records only what is emitted after it is made, so it comes before the first switch.
    QSignalSpy changed(&bridge, &AgentAlertsLink::changed);

    bridge.setHooks(AgentAlertsLink::Agent::claude, true);
    EXPECT_TRUE(bridge.claudeOn());
    EXPECT_TRUE(centre.claudeOn());
    EXPECT_FALSE(bridge.codexOn());
    EXPECT_EQ(bridge.lastError(), std::nullopt);
    QFile settings(folder.path() + "/.claude/settings.json");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // Looks at the file on disk: a bridge that merely remembered the switch would pass the checks
    // above but not this one.
    EXPECT_TRUE(settings.readAll().contains("--agent-event"));
    EXPECT_GE(changed.count(), 1);

    bridge.setHooks(AgentAlertsLink::Agent::claude, false);
    EXPECT_FALSE(bridge.claudeOn());
}

TEST_F(AgentAlertsBridgeTest, CardSettingsAreTheCentresOwn) {
    AgentAlerts& centre = make();
    AgentAlertsBridge bridge(centre);
    QSignalSpy changed(&bridge, &AgentAlertsLink::changed);

    bridge.setSound(false);
    bridge.setSeconds(12);
    bridge.setLimitAlerts(false);
    // A set of one step, taken from kAllCases so that the test depends on no particular kind.
    const std::set<QuorvelKit::LimitAlertKind> steps{QuorvelKit::LimitAlertKinds::kAllCases.front()};
    bridge.setLimitSteps(steps);
    bridge.saveLimitSteps();

    EXPECT_FALSE(centre.sound());
    EXPECT_EQ(centre.seconds(), 12);
    EXPECT_FALSE(centre.limitAlerts());
    EXPECT_EQ(centre.limitSteps(), steps);
    EXPECT_EQ(bridge.limitSteps(), steps);
    // One signal at the least for each of the four setters; the save is not counted on to send
    // one.
    EXPECT_GE(changed.count(), 4);

    // A second centre on the same settings file reads what the window set.
    alerts.reset();
    // Reads go through `again` from here on, since `centre` and `bridge` refer to the centre made
    // before the reset.
    AgentAlerts& again = make();
    EXPECT_FALSE(again.sound());
    EXPECT_EQ(again.seconds(), 12);
    EXPECT_EQ(again.limitSteps(), steps);
}

TEST_F(AgentAlertsBridgeTest, RecentEventsAndSampleCards) {
    AgentAlerts& centre = make();
    AgentAlertsBridge bridge(centre);
    QSignalSpy changed(&bridge, &AgentAlertsLink::changed);

    QuorvelKit::AgentEvent first = event(-60, QuorvelKit::AgentEventKind::done);
    QuorvelKit::AgentEvent second = event(0, QuorvelKit::AgentEventKind::needsYou);
    second.agent = QuorvelKit::AgentKind::codex;
    second.project = "shop";
    centre.receive(first);
    centre.receive(second);
    EXPECT_GE(changed.count(), 2);

    // The event received last comes first: rows[0] is `second` and rows[1] is `first`.
    const auto rows = bridge.history();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].agent, AgentAlertsLink::Agent::codex);
    EXPECT_EQ(rows[0].kind, AgentAlertsLink::EventKind::needsYou);
    EXPECT_EQ(rows[0].project, QStringLiteral("shop"));
    // Dates are seconds in a double on one side and whole milliseconds on the other, so the
    // expected value is cut to an integer as well.
    EXPECT_EQ(rows[0].date.toMSecsSinceEpoch(), qint64(second.date.unixSeconds * 1000));
    EXPECT_EQ(rows[1].agent, AgentAlertsLink::Agent::claude);
    EXPECT_EQ(rows[1].project, std::nullopt);
    EXPECT_EQ(AgentAlertsLink::title(rows[0]), QStringLiteral("Codex needs you"));

    // The events received above may have left cards showing. They are cleared first, so that the
    // card found after test() can only be the sample.
    while (centre.current())
        centre.dismissFired();
    bridge.test(AgentAlertsLink::EventKind::error);
    ASSERT_TRUE(centre.current().has_value());
    bridge.testLimit(QuorvelKit::LimitAlertKinds::kAllCases.back());
    // The error sample is still the current card, so the limit sample is looked for in the queue
    // behind it.
    EXPECT_FALSE(centre.queue().empty());
}

// A forged event may carry any finite date; one past the range of
// milliseconds must give no date rather than a wrapped one.
TEST_F(AgentAlertsBridgeTest, AForgedDateOutOfRangeGivesNoDate) {
    AgentAlerts& centre = make();
    AgentAlertsBridge bridge(centre);
    // A qint64 ends near 9.22e18. The last value gives 9.3e15 * 1000 = 9.3e18 milliseconds, only
    // just too many, while 1e300 is far out on either side.
    for (const double seconds : {-1e300, 1e300, 9.3e15}) {
        QuorvelKit::AgentEvent forged = event(0, QuorvelKit::AgentEventKind::done);
        forged.date = QuorvelKit::Date::fromUnix(seconds);
        centre.receive(forged);
        const auto rows = bridge.history();
        ASSERT_FALSE(rows.empty());
        EXPECT_FALSE(rows[0].date.isValid()) << seconds << " gave " << rows[0].date.toMSecsSinceEpoch();
    }
    // An ordinary date after the forged ones must still convert, so refusing every date would not
    // pass.
    QuorvelKit::AgentEvent fine = event(0, QuorvelKit::AgentEventKind::done);
    centre.receive(fine);
    EXPECT_EQ(bridge.history()[0].date.toMSecsSinceEpoch(), qint64(fine.date.unixSeconds * 1000));
}

} // namespace
} // namespace Quorvel::Testing
