// The desktop's colour scheme read from a stand-in settings portal on the
// session's own bus, then followed through SettingChanged.
#include "Quorvel/Platform/ColorSchemePreference.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>
#include <vector>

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
    std::vector<bool> seen; // every value the preference reported, in order
    ColorSchemePreference* preference = ColorSchemePreference::start();
    ASSERT_NE(preference, nullptr);
    // The connection ends with the test: the reader outlives it.
    QObject receiver;
    QObject::connect(preference, &ColorSchemePreference::darkChanged, &receiver, [&](bool d) {
        dark = d;
        seen.push_back(d);
    });
    EXPECT_TRUE(waitFor([&] { return dark == true; })) << "the desktop prefers dark";

    const QDBusMessage light =
        portalSettingChanged("org.freedesktop.appearance", "color-scheme", QVariant(2u));
    ASSERT_TRUE(bus.send(light));
    EXPECT_TRUE(waitFor([&] { return dark == false; }));

    // Other settings change nothing: the scheme sent after one is the only
    // value reported, and its arrival shows the other one was handled first.
    seen.clear();
    const QDBusMessage other =
        portalSettingChanged("org.gnome.desktop.interface", "enable-animations", QVariant(true));
    ASSERT_TRUE(bus.send(other));
    ASSERT_TRUE(bus.send(portalSettingChanged("org.freedesktop.appearance", "color-scheme", QVariant(1u))));
    ASSERT_TRUE(waitFor([&] { return !seen.empty() && seen.back(); }));
    EXPECT_EQ(seen, std::vector<bool>{true});

    bus.unregisterService(kPortalService);
    bus.unregisterObject(kPortalPath);
    QDBusConnection::disconnectFromBus("fake-appearance-portal");
}
