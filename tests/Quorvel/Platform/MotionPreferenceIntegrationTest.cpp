// Reduce Motion read from a settings portal on the session's own bus: a
// stand-in portal answers Read and emits SettingChanged like the desktop's.
#include "Quorvel/Platform/MotionPreference.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

const QString kService = "org.freedesktop.portal.Desktop";
const QString kPath = "/org/freedesktop/portal/desktop";
const QString kInterface = "org.freedesktop.portal.Settings";

// Answers Read(namespace, key) for GNOME's enable-animations only.
class FakePortal : public QDBusVirtualObject {
public:
    bool animations = false;
    int reads = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kInterface || message.member() != QLatin1String("Read")) return false;
        ++reads;
        const auto args = message.arguments();
        if (args.size() == 2 && args[0].toString() == "org.gnome.desktop.interface" &&
            args[1].toString() == "enable-animations") {
            // Older portals wrap the value twice.
            const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant(animations)));
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        } else {
            connection.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "no such key"));
        }
        return true;
    }
};

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(MotionPreferenceIntegration, FollowsThePortalsAnimationSetting) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    // The portal lives on a connection of its own, as the desktop's does.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
    ASSERT_TRUE(bus.isConnected());
    FakePortal portal;
    ASSERT_TRUE(bus.registerVirtualObject(kPath, &portal));
    ASSERT_TRUE(bus.registerService(kService));
    std::optional<bool> reduce;
    MotionPreference* preference = MotionPreference::start();
    ASSERT_NE(preference, nullptr);
    QObject::connect(preference, &MotionPreference::reduceMotionChanged, [&](bool r) { reduce = r; });
    EXPECT_TRUE(waitFor([&] { return reduce == true; })) << "animations off on the desktop";
    EXPECT_GE(portal.reads, 2);

    // The desktop turns animations back on.
    QDBusMessage changed = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
    changed << QString("org.gnome.desktop.interface") << QString("enable-animations")
            << QVariant::fromValue(QDBusVariant(QVariant(true)));
    ASSERT_TRUE(bus.send(changed));
    EXPECT_TRUE(waitFor([&] { return reduce == false; }));

    // Unrelated settings change nothing.
    QDBusMessage other = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
    other << QString("org.freedesktop.appearance") << QString("color-scheme")
          << QVariant::fromValue(QDBusVariant(QVariant(1u)));
    bus.send(other);
    reduce.reset();
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(reduce.has_value());

    bus.unregisterService(kService);
    bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus("fake-portal");
}
