// The desktop's colour scheme read from a stand-in settings portal on the
// session's own bus, then followed through SettingChanged.
#include "Quorvel/Platform/ColorSchemePreference.h"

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

class FakeAppearancePortal : public QDBusVirtualObject {
public:
    uint scheme = 1;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != kInterface || message.member() != QLatin1String("Read")) return false;
        const auto args = message.arguments();
        if (args.size() == 2 && args[0].toString() == "org.freedesktop.appearance" &&
            args[1].toString() == "color-scheme") {
            const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant(scheme)));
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

TEST(ColorSchemePreferenceIntegration, FollowsThePortalsColorScheme) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-appearance-portal");
    ASSERT_TRUE(bus.isConnected());
    FakeAppearancePortal portal;
    ASSERT_TRUE(bus.registerVirtualObject(kPath, &portal));
    ASSERT_TRUE(bus.registerService(kService));
    std::optional<bool> dark;
    ColorSchemePreference* preference = ColorSchemePreference::start();
    ASSERT_NE(preference, nullptr);
    // The connection ends with the test: the reader outlives it.
    QObject receiver;
    QObject::connect(preference, &ColorSchemePreference::darkChanged, &receiver, [&](bool d) { dark = d; });
    EXPECT_TRUE(waitFor([&] { return dark == true; })) << "the desktop prefers dark";

    QDBusMessage light = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
    light << QString("org.freedesktop.appearance") << QString("color-scheme")
          << QVariant::fromValue(QDBusVariant(QVariant(2u)));
    ASSERT_TRUE(bus.send(light));
    EXPECT_TRUE(waitFor([&] { return dark == false; }));

    // Other settings change nothing.
    dark.reset();
    QDBusMessage other = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
    other << QString("org.gnome.desktop.interface") << QString("enable-animations")
          << QVariant::fromValue(QDBusVariant(QVariant(true)));
    bus.send(other);
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(dark.has_value());

    bus.unregisterService(kService);
    bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus("fake-appearance-portal");
}
