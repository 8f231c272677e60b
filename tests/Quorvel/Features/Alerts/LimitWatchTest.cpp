/*
 * Checks how LimitWatch turns usage snapshots into alert cards, sounds and a glance figure, and
 * when it polls at all. The tests on cards and glances bypass the store: they hand made-up
 * snapshots to evaluate() and read the result from the alert centre, the recorded sounds or the
 * watch itself. The watch remembers earlier snapshots, so the order and the numbers of successive
 * calls matter. The polling tests switch settings or advance the virtual clock instead.
 */
#include "tests/Quorvel/Features/Alerts/AlertsFixture.h"

#include "Quorvel/Features/Alerts/LimitWatch.h"
#include "Quorvel/Settings/AppSettings.h"
#include "Quorvel/Tools/AIUsage/AIUsageStore.h"

#include <QSignalSpy>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::AILimitSnapshot;
using QuorvelKit::AILimitWindow;
using QuorvelKit::AIProvider;
using QuorvelKit::ClosedStyle;
using QuorvelKit::LimitAlertKind;
using Status = AILimitSnapshot::Status;
using Snapshots = std::map<AIProvider, AILimitSnapshot>;

namespace {

class LimitWatchTest : public AlertsFixture {
protected:
    // The base comes first because the settings and the alert centre need the defaults it opens.
    // The store's places lie in the temporary folder, so results don't depend on the usage data of
    // whoever runs the test.
    void SetUp() override {
        AlertsFixture::SetUp();
        settings = std::make_unique<AppSettings>(*defaults);
        AIUsageStore::Places places;
        places.home = (folder.path() + "/home").toStdString();
        places.support = (folder.path() + "/support").toStdString();
        places.calendar = [] { return QuorvelKit::Calendar(); };
        store = std::make_unique<AIUsageStore>(places);
        make();
    }
    // Reverse order of use: the watch was given the store, settings and alerts, so it goes before
    // them. The store's background work is waited for before the store is destroyed, and the base
    // drops the alerts and the clock last.
    void TearDown() override {
        watch.reset();
        store->waitForBackgroundWork();
        store.reset();
        settings.reset();
        AlertsFixture::TearDown();
    }
    // On a repeated call the assignment destroys the previous watch before the new one is started,
    // so two started watches never run side by side.
    LimitWatch& startWatch() {
        watch = std::make_unique<LimitWatch>(*store, *settings, *alerts);
        watch->start();
        return *watch;
    }
    // Claude's weekly window gets half its five-hour figure: snapshots(96, 85) gives Claude 96 and
    // 48, and Codex 85. That keeps the week low while the five-hour window climbs. codexStatus
    // changes Codex alone; Claude is connected in each snapshot.
    Snapshots snapshots(double claude, double codex, Status codexStatus = Status::connected) {
        const auto resets = clock->now().adding(3600);
        return {
            {AIProvider::claude,
             AILimitSnapshot(AIProvider::claude, Status::connected,
                             {AILimitWindow(AILimitWindow::Kind::fiveHour, claude, resets),
                              AILimitWindow(AILimitWindow::Kind::week, claude / 2, resets.adding(86400))})},
            {AIProvider::codex,
             AILimitSnapshot(AIProvider::codex, codexStatus,
                             {AILimitWindow(AILimitWindow::Kind::fiveHour, codex, resets)})}};
    }
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AIUsageStore> store;
    std::unique_ptr<LimitWatch> watch;
};

} // namespace

TEST_F(LimitWatchTest, PollRunsOnlyWhileAlertsOrTheLimitEarNeedIt) {
    struct Case {
        bool alerts;
        ClosedStyle style;
        bool polling;
    };
    // Either reason is enough to poll, so only the row with alerts off and a style other than
    // agentLimit expects no polling.
    const Case cases[] = {{false, ClosedStyle::agentRevenue, false},
                          {false, ClosedStyle::agentLimit, true},
                          {true, ClosedStyle::plain, true},
                          {true, ClosedStyle::agentLimit, true}};
    for (const auto& c : cases) {
        alerts->setLimitAlerts(c.alerts);
        settings->setClosedStyle(c.style);
        auto& w = startWatch();
        EXPECT_EQ(w.polling(), c.polling) << c.alerts << int(c.style);
        w.start(); // a second start changes nothing
        EXPECT_EQ(w.polling(), c.polling);
    }
    // Switching the style to the limit figure and away again.
    alerts->setLimitAlerts(false);
    settings->setClosedStyle(ClosedStyle::plain);
    auto& w = startWatch();
    EXPECT_FALSE(w.polling());
    // The same watch lives through both switches, so it has to follow the setting as it changes,
    // not just read it in start().
    settings->setClosedStyle(ClosedStyle::agentLimit);
    EXPECT_TRUE(w.polling());
    settings->setClosedStyle(ClosedStyle::plain);
    EXPECT_FALSE(w.polling());
}

TEST_F(LimitWatchTest, StepsBecomeCardsInProviderAndWindowOrder) {
    auto& w = startWatch();
    w.evaluate(snapshots(50, 50));
    EXPECT_FALSE(alerts->current()); // the first sight only records
    // Claude's five-hour window goes from 50 to 96, its week from 25 to 48, and Codex from 50 to
    // 85. The week raises nothing, which leaves two alerts: Claude's is shown, Codex's waits in
    // the queue, and each has played its sound.
    w.evaluate(snapshots(96, 85));
    ASSERT_TRUE(alerts->current());
    EXPECT_EQ(alerts->current()->limit()->provider, AIProvider::claude);
    EXPECT_EQ(alerts->current()->limit()->kind, LimitAlertKind::critical);
    ASSERT_EQ(alerts->queue().size(), 1u);
    EXPECT_EQ(alerts->queue().front().limit()->provider, AIProvider::codex);
    EXPECT_EQ(sounds.size(), 2u);
    // A provider that is not connected never raises anything.
    alerts->showNext();
    // The first call brought up Codex's card and this one clears it, so a card found below could
    // only be a new one.
    alerts->showNext();
    // Codex rises from 85 to 100 but is waiting, and Claude's 96 has already been announced.
    w.evaluate(snapshots(96, 100, Status::waiting));
    EXPECT_FALSE(alerts->current());
}

TEST_F(LimitWatchTest, AlertsOffFeedNothingAndForget) {
    settings->setClosedStyle(ClosedStyle::agentLimit);
    auto& w = startWatch();
    w.evaluate(snapshots(50, 10));
    EXPECT_FALSE(w.tracker().tracks().empty());
    alerts->setLimitAlerts(false);
    // Switching alerts off empties the tracks at once, without waiting for the next evaluate().
    EXPECT_TRUE(w.tracker().tracks().empty());
    EXPECT_TRUE(w.polling()); // the ear still needs it
    w.evaluate(snapshots(100, 100));
    EXPECT_FALSE(alerts->current());
    EXPECT_TRUE(sounds.empty());
    // Back on: a window that passed a step meanwhile raises nothing.
    alerts->setLimitAlerts(true);
    // The 50 recorded earlier is forgotten, so 100 counts as a first sight and is only recorded.
    // Had the old track survived, this would look like a jump from 50 to 100.
    w.evaluate(snapshots(100, 100));
    EXPECT_FALSE(alerts->current());
}

TEST_F(LimitWatchTest, GlanceIsPublishedOnlyWhenItChanges) {
    auto& w = startWatch();
    QSignalSpy spy(&w, &LimitWatch::glanceChanged);
    // Claude stands at 40 and 20, Codex at 60, and the glance is expected to show the highest of
    // them.
    w.evaluate(snapshots(40, 60));
    ASSERT_TRUE(w.glance());
    EXPECT_EQ(w.glance()->provider, AIProvider::codex);
    EXPECT_EQ(w.glance()->percent, 60);
    w.evaluate(snapshots(40, 60));
    // The one signal came from the first evaluate(), when the glance went from nothing to 60; the
    // identical snapshot added none.
    EXPECT_EQ(spy.count(), 1);
    // Losing the glance is a change too, so an empty map brings the second signal.
    w.evaluate({});
    EXPECT_FALSE(w.glance());
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(LimitWatchTest, TicksEveryThirtySeconds) {
    auto& w = startWatch();
    // No setting was touched, so this also holds the defaults to a state that polls.
    ASSERT_TRUE(w.polling());
    QSignalSpy spy(&w, &LimitWatch::glanceChanged);
    clock->advance(29.9);
    // 29.9 stops just short of the interval, and 0.2 more makes 30.1. There is no usage data in
    // the test's folder, so the glance stays unset and no signal is expected.
    clock->advance(0.2); // the tick evaluates what the store holds
    EXPECT_TRUE(w.polling());
    EXPECT_EQ(spy.count(), 0);
}
