/*
 * Drives the alert centre without a window and checks which notices become a card, a flash, a
 * sound or a history entry. Each test builds the centre with make(), feeds it events and moves the
 * fixture's clock by hand; the fixture records flashes, sounds and opened targets in lists that
 * the tests compare. With the panel closed the first notice becomes the current card and later
 * ones queue behind it, while with the panel open they flash instead. The last tests work on
 * settings and hook files in the fixture's own folder, which must be written before the call that
 * reads them.
 */
#include "tests/Quorvel/Features/Alerts/AlertsFixture.h"

#include "Quorvel/Platform/AgentEventRelay.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace Quorvel;
using namespace Quorvel::Testing;
using QuorvelKit::AgentEventKind;
using QuorvelKit::AIProvider;
using QuorvelKit::LimitAlertKind;
using QuorvelKit::SalesIssue;
using QuorvelKit::ToolID;

using AgentAlertsTest = AlertsFixture;

// The events are dated one second apart, from now to now + 20. With 21 of them the one dated now
// falls out, so the oldest kept is now + 1.
TEST_F(AgentAlertsTest, HistoryKeepsTheTwentyNewestFirst) {
    auto& a = make();
    for (int i = 0; i < 21; ++i)
        a.receive(event(i));
    ASSERT_EQ(a.history().size(), 20u);
    EXPECT_EQ(a.history().front().date, clock->now().adding(20));
    EXPECT_EQ(a.history().back().date, clock->now().adding(1));
}

TEST_F(AgentAlertsTest, AnOpenPanelFlashesInsteadOfQueueing) {
    auto& a = make();
    // The flag is set after make(), so the centre has to ask about the panel when an event
    // arrives, not when it is built.
    panelOpen = true;
    auto withProject = event(0, AgentEventKind::needsYou);
    withProject.project = "shop";
    a.receive(withProject);
    a.receive(event(1));
    // The project follows the title after a middle dot; an event without one flashes the bare
    // title. History and sounds work as they do with the panel closed.
    EXPECT_EQ(flashes, (QStringList{"Claude Code needs you \u00B7 shop", "Claude Code finished"}));
    EXPECT_FALSE(a.current());
    EXPECT_TRUE(a.queue().empty());
    EXPECT_EQ(a.history().size(), 2u);
    EXPECT_EQ(sounds, (std::vector<std::string>{"dialog-warning", "complete"}));
}

// The second card arrives at 3 s but its time starts only when it is shown, at 7 s. It is
// therefore still there 6.9 s later and gone at 7.1 s.
TEST_F(AgentAlertsTest, CardsWaitTheirTurnAndEachGetsItsFullTime) {
    auto& a = make();
    a.receive(event(0));
    ASSERT_TRUE(a.current());
    const auto first = a.current()->key();
    clock->advance(3);
    a.receive(event(1));
    EXPECT_EQ(a.current()->key(), first); // never replaced by a newer one
    EXPECT_EQ(a.queue().size(), 1u);
    clock->advance(4); // 7 s after the first came
    ASSERT_TRUE(a.current());
    EXPECT_NE(a.current()->key(), first);
    clock->advance(6.9);
    EXPECT_TRUE(a.current());
    clock->advance(0.2);
    EXPECT_FALSE(a.current());
    // With no card left, no dismissal may stay scheduled, or it could cut short a card that comes
    // later.
    EXPECT_FALSE(a.dismissPending());
}

TEST_F(AgentAlertsTest, HoldingPostponesInStepsAndIsClearedWithTheCard) {
    auto& a = make();
    a.setSeconds(2);
    a.receive(event(0));
    a.receive(event(1));
    a.setHolding(true);
    // The card is due at 2 s. While held it is checked again every 1.5 s, at 3.5, 5 and 6.5 s, and
    // stays each time.
    clock->advance(2 + 1.5 * 3); // three checks while held
    ASSERT_TRUE(a.current());
    // The first event was dated at the start, 6.5 s ago, so this proves that the first card is
    // still showing.
    EXPECT_EQ(a.current()->agent()->date, clock->now().adding(-6.5));
    a.setHolding(false);
    // Letting go does not dismiss at once; the check due at 8 s does.
    clock->advance(1.5); // the next check lets it go
    ASSERT_TRUE(a.current());
    // The second event carries the start time plus one second, which tells it from the first.
    EXPECT_EQ(a.current()->agent()->date.unixSeconds, 1'760'000'001);
    // Dismissed while held: the next card does not inherit the hold.
    a.setHolding(true);
    a.showNext();
    EXPECT_FALSE(a.holding());
    a.receive(event(2));
    // Just over the 2 s set above. An inherited hold would have kept the card until the check at
    // 3.5 s.
    clock->advance(2.01);
    EXPECT_FALSE(a.current());
}

TEST_F(AgentAlertsTest, SwitchesAndSound) {
    auto& a = make();
    const QuorvelKit::SaleEvent sale{"stripe", 1200, "USD", 1, 1200, 1200, clock->now()};
    const SalesIssue issue("re_1", "dodo", SalesIssue::Kind::refund, 999, "EUR", clock->now());
    const QuorvelKit::LimitAlert limit{AIProvider::claude,
                                       QuorvelKit::AILimitWindow::Kind::fiveHour,
                                       LimitAlertKind::reached,
                                       100,
                                       std::nullopt,
                                       clock->now()};
    a.setSaleAlerts(false);
    a.setIssueAlerts(false);
    a.setLimitAlerts(false);
    // A switched-off kind has to stay silent on both paths, as a card with the panel closed and as
    // a flash with it open.
    for (bool open : {false, true}) {
        panelOpen = open;
        a.sale(sale);
        a.issue(issue);
        a.limit(limit);
    }
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(flashes.isEmpty());
    EXPECT_FALSE(a.current());

    a.setSaleAlerts(true);
    a.setIssueAlerts(true);
    a.setLimitAlerts(true);
    a.setSound(false);
    panelOpen = false;
    a.sale(sale);
    a.issue(issue);
    a.limit(limit);
    EXPECT_TRUE(sounds.empty());
    // Three notices came: one is the current card and two wait. Turning the sound off does not
    // hold back the cards.
    EXPECT_EQ(a.queue().size(), 2u);
    panelOpen = true;
    a.setSound(true);
    a.sale(sale);
    a.issue(issue);
    a.limit(limit);
    auto resetAlert = limit;
    resetAlert.kind = LimitAlertKind::reset;
    a.limit(resetAlert);
    // Amounts are in hundredths, so 1200 USD reads $12.00. A refund is written with a minus sign.
    EXPECT_EQ(flashes,
              (QStringList{"New sale \u00B7 $12.00", "Refund \u00B7 \u2212\u20AC9.99",
                           "Claude Code 5-hour limit reached", "Your Claude Code session limit has reset"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"message-new-instant", "dialog-error", "dialog-information",
                                                "complete"}));
    // The settings were written.
    UserDefaults reread(folder.path() + "/defaults.json");
    EXPECT_EQ(reread.boolValue("agentAlertSound"), true);
    // The seconds were never set in this test, so nothing is stored for them: a default is not
    // written out.
    EXPECT_EQ(reread.doubleValue("agentAlertSeconds"), std::nullopt);
}

// Both sales share instant, amount and currency and differ only in provider. Their keys must still
// differ, because the key is what tells one card from the next.
TEST_F(AgentAlertsTest, SameInstantNoticesGetCardsOfTheirOwn) {
    auto& a = make();
    const QuorvelKit::SaleEvent stripe{"stripe", 1200, "USD", 1, 1200, 1200, clock->now()};
    auto dodo = stripe;
    dodo.provider = "dodo";
    a.sale(stripe);
    a.sale(dodo);
    ASSERT_TRUE(a.current());
    ASSERT_EQ(a.queue().size(), 1u);
    EXPECT_NE(a.current()->key(), a.queue().front().key());
    const auto card = a.card({200, 32}, {600, 300});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->size.width, 500);
    EXPECT_EQ(card->size.height, 116);
    EXPECT_EQ(card->key, QString::fromStdString(a.current()->key()));
}

// Each kind opens its own target: an agent event the terminal, a sale the sales tool, a limit the
// AI usage of its provider. The queue moves on with each opening, so the following notice is
// current right after the call.
TEST_F(AgentAlertsTest, OpeningACardMovesOnFirst) {
    auto& a = make();
    a.openCurrent(); // nothing on screen: nothing happens
    EXPECT_TRUE(focused.empty());
    a.receive(event(0));
    a.sale({"dodo", 500, "EUR", 1, 500, 500, clock->now()});
    a.testLimit(LimitAlertKind::warning);
    a.openCurrent();
    ASSERT_EQ(focused.size(), 1u);
    ASSERT_TRUE(a.current() && a.current()->sale());
    a.openCurrent();
    EXPECT_EQ(tools, (std::vector<ToolID>{ToolID::sales}));
    ASSERT_TRUE(a.current() && a.current()->limit());
    // Opening the panel while a card shows moves the queue on.
    a.panelOpened();
    EXPECT_FALSE(a.current());
    a.testLimit(LimitAlertKind::reset);
    a.openCurrent();
    EXPECT_EQ(aiUsage, (std::vector<std::optional<AIProvider>>{AIProvider::claude}));
}

// A missing setting means every step, but a stored empty list means none, so the two must not be
// confused. A list without a single text counts as missing.
TEST_F(AgentAlertsTest, LimitStepsSetting) {
    struct Case {
        const char* name;
        std::optional<QJsonArray> stored;
        std::set<LimitAlertKind> expected;
    };
    const std::set<LimitAlertKind> all{LimitAlertKind::warning, LimitAlertKind::critical,
                                       LimitAlertKind::reached, LimitAlertKind::reset};
    const std::vector<Case> cases = {
        {"missing", std::nullopt, all},
        {"empty list", QJsonArray{}, {}},
        {"unknown words dropped",
         QJsonArray{"reset", "loud", "warning"},
         {LimitAlertKind::reset, LimitAlertKind::warning}},
        {"not texts", QJsonArray{1, 2}, all},
    };
    for (const auto& c : cases) {
        if (c.stored)
            defaults->set("limitAlertSteps", *c.stored);
        else
            defaults->remove("limitAlertSteps");
        EXPECT_EQ(make().limitSteps(), c.expected) << c.name;
    }
    make().setLimitSteps(all);
    // The words are stored in alphabetical order, whatever order the enum has.
    EXPECT_EQ(defaults->stringListValue("limitAlertSteps"),
              (QStringList{"critical", "reached", "reset", "warning"}));
}

TEST_F(AgentAlertsTest, RelayedPayloads) {
    auto& a = make();
    a.receiveRelayed(QStringLiteral(R"({"agent":"codex","kind":"done","date":1760000000,"project":"api"})"));
    ASSERT_EQ(a.history().size(), 1u);
    EXPECT_EQ(a.history().front().project, "api");
    // None of these may reach the history: text that is not JSON, an event without a date, a tty
    // that names an ordinary file, and a message that alone fills the size limit, so that the JSON
    // around it goes over.
    for (const QString& bad :
         {QStringLiteral("not json"), QStringLiteral(R"({"agent":"codex","kind":"done"})"),
          QStringLiteral(R"({"agent":"codex","kind":"done","date":1,"tty":"/etc/shadow"})"),
          QStringLiteral(R"({"agent":"codex","kind":"done","date":1,"message":")") +
              QString(AgentEventBus::kMaxPayloadBytes, 'x') + QStringLiteral("\"}")})
        a.receiveRelayed(bad);
    EXPECT_EQ(a.history().size(), 1u);
}

TEST_F(AgentAlertsTest, TestCards) {
    auto& a = make();
    a.test(AgentEventKind::needsYou);
    const auto& e = a.history().front();
    EXPECT_EQ(e.message, "Claude needs your permission to use Bash");
    EXPECT_EQ(e.project, "quorvel");
    EXPECT_EQ(e.worked, 192.0);
    EXPECT_EQ(e.tty, std::nullopt);
    // Clears the agent card first; otherwise the test issue would wait in the queue and current()
    // would still be the agent event.
    a.showNext();
    a.testIssue(SalesIssue::Kind::dispute);
    ASSERT_TRUE(a.current() && a.current()->issue());
    const auto& issue = a.current()->issue()->issue;
    EXPECT_EQ(issue.amount, 1999);
    EXPECT_EQ(issue.currency, "EUR");
    EXPECT_EQ(issue.note, "dispute_opened");
    EXPECT_TRUE(issue.id.starts_with("demo-"));
    a.showNext();
    a.testLimit(LimitAlertKind::reached);
    const auto& limit = *a.current()->limit();
    EXPECT_EQ(limit.usedPercent, 100);
    EXPECT_EQ(limit.resetsAt, clock->now().adding(3900));
    // A test issue obeys the switch like a real one.
    a.showNext();
    a.setIssueAlerts(false);
    a.testIssue(SalesIssue::Kind::refund);
    EXPECT_FALSE(a.current());
}

TEST_F(AgentAlertsTest, HookSwitchesReportFailures) {
    auto& a = make();
    a.setHooks(QuorvelKit::AgentKind::claude, true);
    EXPECT_TRUE(a.claudeOn());
    EXPECT_EQ(a.lastError(), std::nullopt);
    const QString codex = folder.path() + "/.codex/config.toml";
    QDir().mkpath(folder.path() + "/.codex");
    QFile file(codex);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty notify list is there but holds no command, and the switch refuses to replace it.
    file.write("notify = []\n");
    file.close();
    a.setHooks(QuorvelKit::AgentKind::codex, true);
    EXPECT_FALSE(a.codexOn());
    EXPECT_EQ(a.lastError(),
              QStringLiteral("Codex's notify line in config.toml isn't one Quorvel can read, so the "
                             "file was left untouched."));
    a.setHooks(QuorvelKit::AgentKind::claude, false);
    EXPECT_FALSE(a.claudeOn());
    // The error belongs to the latest switch only: one that succeeds clears what an earlier one
    // left.
    EXPECT_EQ(a.lastError(), std::nullopt);
}

// The launch repair points our hooks at this copy of the program; a hook
// the user removed (here the Notification one) stays removed.
TEST_F(AgentAlertsTest, LaunchRepairAddsNoHookTheUserRemoved) {
    // The settings file has to exist before start(), which is the call that repairs it. It holds
    // only the Stop hook, with an old program path.
    const QString path = folder.path() + "/.claude/settings.json";
    QDir().mkpath(folder.path() + "/.claude");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "'/old/quorvel' --agent-event claude done"}]}]}})");
    file.close();
    auto& a = make();
    a.start();
    // The single remaining hook is enough for the switch to read as on.
    EXPECT_TRUE(a.claudeOn());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // Only the program path changes; the arguments after it stay as they were.
    EXPECT_TRUE(after.contains("'/opt/q/quorvel' --agent-event claude done")) << after.toStdString();
    EXPECT_FALSE(after.contains("/old/quorvel"));
    EXPECT_FALSE(after.contains("Notification")) << after.toStdString();
}
