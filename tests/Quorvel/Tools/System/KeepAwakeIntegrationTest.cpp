// Keep Awake against a screensaver service on the private session bus: the
// test owns org.freedesktop.ScreenSaver from its own thread and connection,
// so the inhibitor's calls really cross the bus, and a slow or vanished
// service is a real one.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Tools/System/KeepAwake.h"
#include "tests/Quorvel/Tools/System/FakeLoginManager.h"
#include "tests/Quorvel/Tools/System/FakeScreenSaver.h"
#include "tests/support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

using namespace Quorvel;
using QuorvelTest::FakeLoginManager;
using QuorvelTest::FakeScreenSaver;
using QuorvelTest::waitFor;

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
        ASSERT_TRUE(waitFor([&] { return keep.active(); }));
        {
            std::lock_guard g(thread.service->lock);
            EXPECT_EQ(thread.service->calls,
                      QStringList{QStringLiteral("idle|Quorvel|Quorvel Keep Awake|block")});
        }
        EXPECT_TRUE(thread.service->held(0)) << "the lock lasts while its descriptor is open";

        // Turning it off closes our descriptor: the login manager sees the lock go.
        keep.stop(true);
        EXPECT_FALSE(keep.active());
        EXPECT_EQ(flashes.last(), QStringLiteral("Keep Awake off"));
        EXPECT_TRUE(thread.service->letGo(0));

        // A second hold is a new lock; the deadline ends it as well.
        keep.start(QuorvelKit::KeepAwakeOption::oneHour);
        ASSERT_TRUE(waitFor([&] { return keep.active(); }));
        EXPECT_TRUE(thread.service->held(1));
        clock->advance(3600);
        EXPECT_FALSE(keep.active());
        EXPECT_TRUE(thread.service->letGo(1));

        // A login manager that refuses: nothing is shown as kept awake.
        thread.service->refuse = true;
        flashes.clear();
        keep.start(QuorvelKit::KeepAwakeOption::oneHour);
        ASSERT_TRUE(waitFor([&] { return !flashes.isEmpty(); }));
        EXPECT_FALSE(keep.active());
        EXPECT_EQ(flashes, QStringList{QStringLiteral("Couldn't keep awake")});
    }
    Clock::install(nullptr);
    QDBusConnection::disconnectFromBus(loginBus);
    thread.quit();
    thread.wait();
}

namespace {

// A screensaver service started for one test, with a virtual clock.
struct ScreenSaverRig {
    ServiceThread thread;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::unique_ptr<IdleInhibitor> inhibitor;
    QStringList flashes;
    std::unique_ptr<KeepAwake> keep;

    ScreenSaverRig() {
        thread.start();
        while (!thread.ready)
            QThread::msleep(5);
        Clock::install(clock);
        inhibitor = IdleInhibitor::desktop();
        keep = std::make_unique<KeepAwake>(*inhibitor, [this](const QString& t) { flashes << t; });
    }
    ~ScreenSaverRig() {
        keep.reset();
        inhibitor.reset();
        Clock::install(nullptr);
        stopService();
    }
    void stopService() {
        thread.quit();
        thread.wait();
    }
    std::size_t held() {
        std::lock_guard g(thread.service->lock);
        return thread.service->held.size();
    }
};

} // namespace

TEST(KeepAwakeIntegration, HoldsAndReleasesThroughTheScreensaverService) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs the private session bus";
    ScreenSaverRig rig;
    ASSERT_TRUE(rig.thread.ok);
    KeepAwake& keep = *rig.keep;
    keep.start(QuorvelKit::KeepAwakeOption::oneHour);
    ASSERT_TRUE(waitFor([&] { return keep.active(); }));
    EXPECT_EQ(rig.held(), 1u);
    {
        std::lock_guard g(rig.thread.service->lock);
        EXPECT_EQ(rig.thread.service->reasons, QStringList{QStringLiteral("Quorvel: Quorvel Keep Awake")});
    }
    // The service refuses the release: still held, still shown as on, and
    // still ending when it was going to.
    const auto endsAt = keep.endsAt();
    rig.thread.service->refuseRelease = true;
    keep.stop(true);
    ASSERT_TRUE(waitFor([&] { return !rig.flashes.isEmpty() && rig.flashes.last().startsWith("Couldn't"); }));
    EXPECT_TRUE(keep.active());
    EXPECT_EQ(keep.endsAt(), endsAt);
    EXPECT_EQ(rig.flashes.last(), QStringLiteral("Couldn't turn Keep Awake off"));
    rig.thread.service->refuseRelease = false;
    rig.clock->advance(KeepAwake::kReleaseRetry);
    ASSERT_TRUE(waitFor([&] { return !keep.active(); }));
    EXPECT_EQ(rig.flashes.last(), QStringLiteral("Keep Awake off"));
    EXPECT_EQ(rig.held(), 0u);
}

TEST(KeepAwakeIntegration, ASlowServiceNeverHoldsUpTheInterface) {
    ScreenSaverRig rig;
    ASSERT_TRUE(rig.thread.ok);
    rig.thread.service->grantDelayMs = 1500;
    QElapsedTimer elapsed;
    elapsed.start();
    rig.keep->start(QuorvelKit::KeepAwakeOption::untilOff);
    EXPECT_LT(elapsed.elapsed(), 200) << "the grant is asked for without waiting on it";
    EXPECT_FALSE(rig.keep->active());
    ASSERT_TRUE(waitFor([&] { return rig.keep->active(); }));
    EXPECT_EQ(rig.flashes, QStringList{QStringLiteral("Awake until turned off")});
}

TEST(KeepAwakeIntegration, AGrantThatComesAfterTheLimitIsGivenBack) {
    ScreenSaverRig rig;
    ASSERT_TRUE(rig.thread.ok);
    rig.thread.service->grantDelayMs = 400;
    rig.keep->start(QuorvelKit::KeepAwakeOption::oneHour);
    rig.clock->advance(KeepAwake::kGrantLimit);
    EXPECT_EQ(rig.flashes, QStringList{QStringLiteral("Couldn't keep awake")});
    // The service granted it all the same; when its answer lands it is
    // released, or the screen would never sleep again.
    ASSERT_TRUE(waitFor([&] { return rig.thread.service->releases == 1; }));
    EXPECT_EQ(rig.held(), 0u);
    EXPECT_FALSE(rig.keep->active());
    EXPECT_EQ(rig.flashes, QStringList{QStringLiteral("Couldn't keep awake")});
}

TEST(KeepAwakeIntegration, AServiceThatVanishedTookItsInhibitionWithIt) {
    ScreenSaverRig rig;
    ASSERT_TRUE(rig.thread.ok);
    rig.keep->start(QuorvelKit::KeepAwakeOption::oneHour);
    ASSERT_TRUE(waitFor([&] { return rig.keep->active(); }));
    rig.stopService();
    rig.keep->stop(true);
    ASSERT_TRUE(waitFor([&] { return !rig.keep->active(); }));
    EXPECT_EQ(rig.flashes.last(), QStringLiteral("Keep Awake off"));
    // Nothing left to retry.
    rig.clock->advance(KeepAwake::kReleaseRetry * 2);
    EXPECT_EQ(rig.flashes.last(), QStringLiteral("Keep Awake off"));
}

TEST(KeepAwakeIntegration, ARestartedServiceIsAskedAgainAndUntilThenItIsOff) {
    ScreenSaverRig rig;
    ASSERT_TRUE(rig.thread.ok);
    rig.keep->start(QuorvelKit::KeepAwakeOption::oneHour);
    ASSERT_TRUE(waitFor([&] { return rig.keep->active(); }));
    const auto endsAt = rig.keep->endsAt();
    ASSERT_TRUE(endsAt);
    rig.clock->advance(600);

    // The service quits: what it held went with it, and the pill must not
    // claim otherwise while nothing keeps the display awake.
    rig.stopService();
    ASSERT_TRUE(waitFor([&] { return !rig.keep->active(); }));
    EXPECT_FALSE(rig.keep->endsAt());

    // A new service comes up: it is asked again, for what was left.
    ServiceThread second;
    second.start();
    while (!second.ready)
        QThread::msleep(5);
    ASSERT_TRUE(second.ok);
    ASSERT_TRUE(waitFor([&] { return rig.keep->active(); }));
    {
        std::lock_guard g(second.service->lock);
        EXPECT_EQ(second.service->held.size(), 1u);
    }
    EXPECT_EQ(rig.keep->endsAt(), endsAt);
    EXPECT_EQ(rig.flashes, QStringList{QStringLiteral("Awake for 1 hour")});

    // Turning it off gives the new service's inhibition back.
    rig.keep->stop(true);
    ASSERT_TRUE(waitFor([&] { return !rig.keep->active(); }));
    {
        std::lock_guard g(second.service->lock);
        EXPECT_TRUE(second.service->held.empty());
    }
    second.quit();
    second.wait();
}
