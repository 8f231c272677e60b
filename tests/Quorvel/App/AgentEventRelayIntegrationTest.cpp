// The hook process and the application's listener on the harness's real
// session bus.
#include "Quorvel/App/AgentEventMode.h"
#include "Quorvel/Platform/AgentEventRelay.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>

using namespace Quorvel;
using QuorvelKit::AgentEvent;
using QuorvelKit::AgentEventKind;

TEST(AgentEventRelayIntegration, TheHookProcessReachesTheListener) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    AgentEventRelay relay;
    // The listener has to be on the bus before the hook runs: a D-Bus signal reaches only those
    // subscribed when it is sent, and nothing replays it.
    ASSERT_TRUE(relay.start());
    QSignalSpy spy(&relay, &AgentEventRelay::received);

    QProcess hook;
    hook.start(QStringLiteral(QUORVEL_BINARY), {"--agent-event", "claude", "needs"});
    ASSERT_TRUE(hook.waitForStarted());
    hook.write(R"({"cwd":"/home/u/shop","message":"Claude needs your permission to use Bash"})");
    // Ends the hook's standard input, so a reader that waits for the end of the payload can
    // finish.
    hook.closeWriteChannel();
    ASSERT_TRUE(hook.waitForFinished(10000));
    EXPECT_EQ(hook.exitCode(), 0);
    EXPECT_TRUE(hook.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(hook.readAllStandardError().isEmpty());

    // The signal may already have been counted by now, and spy.wait() returns true only for a new
    // emission, so the count is checked first.
    ASSERT_TRUE(spy.count() > 0 || spy.wait(5000));
    const auto event = AgentEvent::decode(spy.at(0).at(0).toString().toStdString());
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, AgentEventKind::needsYou);
    // The cwd "/home/u/shop" is cut down to its last part.
    EXPECT_EQ(event->project, "shop");
    EXPECT_EQ(event->message, "Claude needs your permission to use Bash");
}

TEST(AgentEventRelayIntegration, OversizedPayloadsAreDropped) {
    AgentEventRelay relay;
    ASSERT_TRUE(relay.start());
    QSignalSpy spy(&relay, &AgentEventRelay::received);
    EXPECT_FALSE(sendAgentEventSignal(std::string(AgentEventBus::kMaxPayloadBytes + 1, 'x')));
    // Another sender on the bus can still send one: the listener drops it.
    QDBusMessage big =
        QDBusMessage::createSignal(AgentEventBus::kPath, AgentEventBus::kInterface, AgentEventBus::kMember);
    big << QString(AgentEventBus::kMaxPayloadBytes + 1, QLatin1Char('x'));
    ASSERT_TRUE(QDBusConnection::sessionBus().send(big));
    // A valid event sent last gives the wait something to end on; a count of 1 with exactly this
    // text shows that neither run of 'x' got through.
    EXPECT_TRUE(sendAgentEventSignal(R"({"agent":"codex","kind":"done","date":1})"));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral(R"({"agent":"codex","kind":"done","date":1})"));
}
