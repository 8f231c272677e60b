// The desktop's colour scheme read from a stand-in settings portal on the
// session's own bus, then followed through SettingChanged.
#include "Quorvel/Platform/ColorSchemePreference.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

TEST(ColorSchemePreferenceIntegration, FollowsThePortalsColorScheme) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-appearance-portal");
    ASSERT_TRUE(bus.isConnected());
    FakeSettingsPortal portal("org.freedesktop.appearance", "color-scheme", QVariant(1u));
    ASSERT_TRUE(bus.registerVirtualObject(kPortalPath, &portal));
    ASSERT_TRUE(bus.registerService(kPortalService));
    std::optional<bool> dark;
    ColorSchemePreference* preference = ColorSchemePreference::start();
    ASSERT_NE(preference, nullptr);
    // The connection ends with the test: the reader outlives it.
    QObject receiver;
    QObject::connect(preference, &ColorSchemePreference::darkChanged, &receiver, [&](bool d) { dark = d; });
    EXPECT_TRUE(waitFor([&] { return dark == true; })) << "the desktop prefers dark";

    const QDBusMessage light =
        portalSettingChanged("org.freedesktop.appearance", "color-scheme", QVariant(2u));
    ASSERT_TRUE(bus.send(light));
    EXPECT_TRUE(waitFor([&] { return dark == false; }));

    // Other settings change nothing.
    dark.reset();
    const QDBusMessage other =
        portalSettingChanged("org.gnome.desktop.interface", "enable-animations", QVariant(true));
    bus.send(other);
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(dark.has_value());

    bus.unregisterService(kPortalService);
    bus.unregisterObject(kPortalPath);
    QDBusConnection::disconnectFromBus("fake-appearance-portal");
}
