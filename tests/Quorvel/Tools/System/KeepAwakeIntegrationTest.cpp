// Keep Awake against a screensaver service on the private session bus: the
// test owns org.freedesktop.ScreenSaver from its own thread and connection,
// so the inhibitor's blocking calls really cross the bus.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "tests/Quorvel/Tools/System/FakeLoginManager.h"
#include "tests/Quorvel/Tools/System/FakeScreenSaver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

using namespace Quorvel;
using QuorvelTest::FakeLoginManager;
using QuorvelTest::FakeScreenSaver;

namespace {

// Serves the fake on its own connection, in its own thread.
class ServiceThread : public QThread {
public:
    FakeScreenSaver* service = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> ok{false};

protected:
    void run() override {
        FakeScreenSaver fake;
        service = &fake;
        {
            auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                     QStringLiteral("fake-screensaver"));
            ok = bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fake,
                                    QDBusConnection::ExportAllSlots) &&
                 bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
            ready = true;
            exec();
            bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
        service = nullptr;
    }
};

// Serves a stand-in login manager under its real name on the private bus.
class LoginManagerThread : public QThread {
public:
    FakeLoginManager* service = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> ok{false};

protected:
    void run() override {
        FakeLoginManager fake;
        service = &fake;
        {
            auto bus =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-login1"));
            ok = bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &fake,
                                    QDBusConnection::ExportAllSlots) &&
                 bus.registerService(QStringLiteral("org.freedesktop.login1"));
            ready = true;
            exec();
            bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-login1"));
        service = nullptr;
    }
};

} // namespace

TEST(KeepAwakeIntegration, WithoutAScreensaverTheLoginManagerLockIsHeldAndLetGo) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs the private session bus";
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.ScreenSaver")))
        << "the fallback is taken only where no screensaver service runs";
    LoginManagerThread thread;
    thread.start();
    while (!thread.ready)
        QThread::msleep(5);
    ASSERT_TRUE(thread.ok);
    // The inhibitor reaches the login manager over a bus of the test's
    // naming: here the private bus, where the stand-in owns its name.
    const QString loginBus = QStringLiteral("login-manager-bus");
    ASSERT_TRUE(QDBusConnection::connectToBus(QDBusConnection::SessionBus, loginBus).isConnected());

    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    auto inhibitor = IdleInhibitor::desktop(loginBus);
    QStringList flashes;
    {
        KeepAwake keep(*inhibitor, [&](const QString& t) { flashes << t; });
        keep.start(QuorvelKit::KeepAwakeOption::oneHour);
        ASSERT_TRUE(keep.active());
        {
            std::lock_guard g(thread.service->lock);
            EXPECT_EQ(thread.service->calls,
                      QStringList{QStringLiteral("idle|Quorvel|Quorvel Keep Awake|block")});
        }
        EXPECT_TRUE(thread.service->held(0)) << "the lock lasts while its descriptor is open";

        // Turning it off closes our descriptor: the login manager sees the lock go.
        EXPECT_TRUE(keep.stop(true));
        EXPECT_FALSE(keep.active());
        EXPECT_EQ(flashes.last(), QStringLiteral("Keep Awake off"));
        EXPECT_TRUE(thread.service->letGo(0));

        // A second hold is a new lock; the deadline ends it as well.
        keep.start(QuorvelKit::KeepAwakeOption::oneHour);
        ASSERT_TRUE(keep.active());
        EXPECT_TRUE(thread.service->held(1));
        clock->advance(3600);
        EXPECT_FALSE(keep.active());
        EXPECT_TRUE(thread.service->letGo(1));

        // A login manager that refuses: nothing is shown as kept awake.
        thread.service->refuse = true;
        flashes.clear();
        keep.start(QuorvelKit::KeepAwakeOption::oneHour);
        EXPECT_FALSE(keep.active());
        EXPECT_EQ(flashes, QStringList{QStringLiteral("Couldn't keep awake")});
    }
    Clock::install(nullptr);
    QDBusConnection::disconnectFromBus(loginBus);
    thread.quit();
    thread.wait();
}

TEST(KeepAwakeIntegration, HoldsAndReleasesThroughTheScreensaverService) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs the private session bus";
    ServiceThread thread;
    thread.start();
    while (!thread.ready)
        QThread::msleep(5);
    ASSERT_TRUE(thread.ok);

    auto clock = std::make_shared<VirtualClock>();
    Clock::install(clock);
    auto inhibitor = IdleInhibitor::desktop();
    QStringList flashes;
    {
        KeepAwake keep(*inhibitor, [&](const QString& t) { flashes << t; });
        keep.start(QuorvelKit::KeepAwakeOption::oneHour);
        ASSERT_TRUE(keep.active());
        {
            std::lock_guard g(thread.service->lock);
            EXPECT_EQ(thread.service->held.size(), 1u);
            EXPECT_EQ(thread.service->reasons, QStringList{QStringLiteral("Quorvel: Quorvel Keep Awake")});
        }
        // The service refuses the release: still held, still shown as on.
        thread.service->refuseRelease = true;
        EXPECT_FALSE(keep.stop(true));
        EXPECT_TRUE(keep.active());
        EXPECT_EQ(flashes.last(), QStringLiteral("Couldn't turn Keep Awake off"));
        thread.service->refuseRelease = false;
        clock->advance(KeepAwake::kReleaseRetry);
        EXPECT_FALSE(keep.active());
        EXPECT_EQ(flashes.last(), QStringLiteral("Keep Awake off"));
        std::lock_guard g(thread.service->lock);
        EXPECT_TRUE(thread.service->held.empty());
    }
    Clock::install(nullptr);
    thread.quit();
    thread.wait();
}
