// Reduce Motion read from a settings portal on the session's own bus: a
// stand-in portal answers Read and emits SettingChanged like the desktop's.
#include "Quorvel/Platform/MotionPreference.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>
#include <vector>

using namespace Quorvel;
using namespace QuorvelTest;

TEST(MotionPreferenceIntegration, FollowsThePortalsAnimationSetting) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    // The portal lives on a connection of its own, as the desktop's does.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
    ASSERT_TRUE(bus.isConnected());
    FakeSettingsPortal portal("org.gnome.desktop.interface", "enable-animations", QVariant(false));
    ASSERT_TRUE(bus.registerVirtualObject(kPortalPath, &portal));
    ASSERT_TRUE(bus.registerService(kPortalService));
    std::optional<bool> reduce;
    std::vector<bool> seen; // every value the preference reported, in order
    MotionPreference* preference = MotionPreference::start();
    ASSERT_NE(preference, nullptr);
    QObject::connect(preference, &MotionPreference::reduceMotionChanged, [&](bool r) {
        reduce = r;
        seen.push_back(r);
    });
    EXPECT_TRUE(waitFor([&] { return reduce == true; })) << "animations off on the desktop";
    EXPECT_GE(portal.reads, 2);

    // The desktop turns animations back on.
    const QDBusMessage changed =
        portalSettingChanged("org.gnome.desktop.interface", "enable-animations", QVariant(true));
    ASSERT_TRUE(bus.send(changed));
    EXPECT_TRUE(waitFor([&] { return reduce == false; }));

    // Unrelated settings change nothing: the animation setting sent after
    // one is the only value reported, and its arrival shows the other one
    // was handled first.
    seen.clear();
    const QDBusMessage other =
        portalSettingChanged("org.freedesktop.appearance", "color-scheme", QVariant(1u));
    ASSERT_TRUE(bus.send(other));
    ASSERT_TRUE(
        bus.send(portalSettingChanged("org.gnome.desktop.interface", "enable-animations", QVariant(false))));
    ASSERT_TRUE(waitFor([&] { return !seen.empty() && seen.back(); }));
    EXPECT_EQ(seen, std::vector<bool>{true});

    bus.unregisterService(kPortalService);
    bus.unregisterObject(kPortalPath);
    QDBusConnection::disconnectFromBus("fake-portal");
}
