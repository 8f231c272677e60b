// The user's idle time read from a stand-in idle monitor on the session's
// own bus.
#include "Quorvel/Platform/UserIdle.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;

namespace {

class FakeIdleMonitor : public QDBusVirtualObject {
public:
    QVariant idle = QVariant::fromValue(qulonglong(1'250'000));
    int asked = 0;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String(UserIdle::kInterface) || message.member() != "GetIdletime")
            return false;
        ++asked;
        connection.send(message.createReply(idle));
        return true;
    }
};

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(UserIdleIntegration, ReadsTheMonitorsMillisecondsAsSeconds) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-idle-monitor");
    ASSERT_TRUE(bus.isConnected());
    FakeIdleMonitor monitor;
    ASSERT_TRUE(bus.registerVirtualObject(UserIdle::kPath, &monitor));
    ASSERT_TRUE(bus.registerService(UserIdle::kService));

    UserIdle idle;
    EXPECT_FALSE(idle.seconds());
    idle.refresh();
    idle.refresh(); // still waiting for the first answer: not asked twice
    ASSERT_TRUE(waitFor([&] { return idle.seconds().has_value(); }));
    EXPECT_DOUBLE_EQ(*idle.seconds(), 1250.0);
    EXPECT_EQ(monitor.asked, 1);

    // A reply of another type is no reading.
    monitor.idle = QVariant::fromValue(QStringLiteral("1250000"));
    idle.refresh();
    EXPECT_TRUE(waitFor([&] { return !idle.seconds().has_value(); }));

    bus.unregisterService(UserIdle::kService);
    bus.unregisterObject(UserIdle::kPath);
    QDBusConnection::disconnectFromBus("fake-idle-monitor");

    // Without a monitor there is nothing to report.
    monitor.idle = QVariant::fromValue(qulonglong(5));
    UserIdle alone;
    alone.refresh();
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(alone.seconds());
}
