// The user's idle time from stand-in idle services on the session's own bus,
// and from the harness's X server through its screen-saver extension.
#include "Quorvel/Platform/UserIdle.h"
#include "Quorvel/Platform/X11/X11IdleTime.h"
#include "tests/support/WaitFor.h"
#include "tests/support/Xdotool.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace Quorvel;
using QuorvelTest::waitFor;

namespace {

// Answers one idle question on one bus name, with whatever value the test
// sets (of whatever type).
class FakeIdleService : public QDBusVirtualObject {
public:
    FakeIdleService(QString service, QString path, QString interface, QString member, QVariant idle)
        : service_(std::move(service)), path_(std::move(path)), interface_(std::move(interface)),
          member_(std::move(member)), idle(std::move(idle)) {}
    ~FakeIdleService() override { stop(); }

    bool start() {
        bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-" + service_);
        return bus_.isConnected() && bus_.registerVirtualObject(path_, this) &&
               bus_.registerService(service_);
    }
    void stop() {
        if (!bus_.isConnected()) return;
        bus_.unregisterService(service_);
        bus_.unregisterObject(path_);
        QDBusConnection::disconnectFromBus("fake-" + service_);
        bus_ = QDBusConnection(QString());
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != interface_ || message.member() != member_) return false;
        ++asked;
        connection.send(message.createReply(idle));
        return true;
    }

    QString service_, path_, interface_, member_;
    QVariant idle;
    int asked = 0;
    QDBusConnection bus_{QString()};
};

FakeIdleService mutter(qulonglong ms) {
    return {UserIdle::kService, UserIdle::kPath, UserIdle::kInterface, "GetIdletime",
            QVariant::fromValue(ms)};
}
FakeIdleService screenSaver(uint ms) {
    return {UserIdle::kScreenSaverService, UserIdle::kScreenSaverPath, UserIdle::kScreenSaverInterface,
            "GetSessionIdleTime", QVariant::fromValue(ms)};
}

// Refreshes and waits until the question has been answered or given up.
void ask(UserIdle& idle) {
    bool changed = false;
    auto connection = QObject::connect(&idle, &UserIdle::changed, [&] { changed = true; });
    idle.refresh();
    waitFor([&] { return changed; }, 1000);
    QObject::disconnect(connection);
}

} // namespace

TEST(UserIdleIntegration, ReadsTheMonitorsMillisecondsAsSeconds) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    auto monitor = mutter(1'250'000);
    ASSERT_TRUE(monitor.start());

    UserIdle idle(QDBusConnection::sessionBus(), nullptr, {});
    EXPECT_FALSE(idle.seconds());
    idle.refresh();
    idle.refresh(); // still waiting for the first answer: not asked twice
    ASSERT_TRUE(waitFor([&] { return idle.seconds().has_value(); }));
    EXPECT_DOUBLE_EQ(*idle.seconds(), 1250.0);
    EXPECT_EQ(idle.route(), UserIdle::Route::idleMonitor);
    EXPECT_EQ(monitor.asked, 1);

    // A reply of another type is no reading, and nothing else answers.
    monitor.idle = QVariant::fromValue(QStringLiteral("1250000"));
    idle.refresh();
    EXPECT_TRUE(waitFor([&] { return !idle.seconds().has_value(); }));
    EXPECT_FALSE(idle.route());
    monitor.stop();

    // Without any service there is nothing to report.
    UserIdle alone(QDBusConnection::sessionBus(), nullptr, {});
    alone.refresh();
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(alone.seconds());
}

TEST(UserIdleIntegration, FallsBackToTheScreensaverServiceAndComesBack) {
    auto saver = screenSaver(42'000);
    ASSERT_TRUE(saver.start());
    UserIdle idle(QDBusConnection::sessionBus(), nullptr, {});
    ask(idle);
    ASSERT_TRUE(idle.seconds());
    EXPECT_DOUBLE_EQ(*idle.seconds(), 42.0);
    EXPECT_EQ(idle.route(), UserIdle::Route::screenSaver);

    // The route that answered is asked first from then on, even once the
    // compositor's monitor appears.
    auto monitor = mutter(7'000);
    ASSERT_TRUE(monitor.start());
    saver.idle = QVariant::fromValue(uint(43'000));
    ask(idle);
    EXPECT_DOUBLE_EQ(idle.seconds().value_or(-1), 43.0);
    EXPECT_EQ(monitor.asked, 0);

    // It goes away: the monitor takes over within the same refresh.
    saver.stop();
    ask(idle);
    EXPECT_DOUBLE_EQ(idle.seconds().value_or(-1), 7.0);
    EXPECT_EQ(idle.route(), UserIdle::Route::idleMonitor);

    // A screensaver reply of the monitor's 64-bit type is not read as one.
    monitor.stop();
    auto odd = FakeIdleService(UserIdle::kScreenSaverService, UserIdle::kScreenSaverPath,
                               UserIdle::kScreenSaverInterface, "GetSessionIdleTime",
                               QVariant::fromValue(qulonglong(5)));
    ASSERT_TRUE(odd.start());
    ask(idle);
    EXPECT_FALSE(idle.seconds());
    EXPECT_EQ(odd.asked, 1);
}

TEST(UserIdleIntegration, TheXServerCountsFromTheLastInput) {
    ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY"));
    X11IdleTime x11;
    auto first = x11.seconds();
    ASSERT_TRUE(first) << "the X server has no screen-saver extension";
    QThread::msleep(400);
    auto later = x11.seconds();
    ASSERT_TRUE(later);
    EXPECT_GE(*later, *first + 0.3);

    // A pointer move through XTest is input: the count starts again.
    QuorvelTest::xdotool({"mousemove_relative", "--", "3", "0"});
    if (HasFatalFailure()) return;
    auto after = x11.seconds();
    ASSERT_TRUE(after);
    EXPECT_LT(*after, *later);
    EXPECT_LT(*after, 0.3);

    // With no service on the bus, the desktop's reading comes from the X
    // server; a display that does not exist reports nothing.
    UserIdle idle(QDBusConnection::sessionBus(), nullptr, UserIdle::desktopX11());
    ask(idle);
    ASSERT_TRUE(idle.seconds());
    EXPECT_EQ(idle.route(), UserIdle::Route::x11);
    EXPECT_GE(*idle.seconds(), 0.0);
    EXPECT_LT(*idle.seconds(), 60.0);
    X11IdleTime nowhere(":987");
    EXPECT_FALSE(nowhere.seconds());
    EXPECT_FALSE(nowhere.seconds());
}
