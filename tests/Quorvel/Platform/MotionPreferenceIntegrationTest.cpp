// Reduce Motion read from a settings portal on the session's own bus: a
// stand-in portal answers Read and emits SettingChanged like the desktop's.
#include "Quorvel/Platform/MotionPreference.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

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
    MotionPreference* preference = MotionPreference::start();
    ASSERT_NE(preference, nullptr);
    QObject::connect(preference, &MotionPreference::reduceMotionChanged, [&](bool r) { reduce = r; });
    EXPECT_TRUE(waitFor([&] { return reduce == true; })) << "animations off on the desktop";
    EXPECT_GE(portal.reads, 2);

    // The desktop turns animations back on.
    const QDBusMessage changed =
        portalSettingChanged("org.gnome.desktop.interface", "enable-animations", QVariant(true));
    ASSERT_TRUE(bus.send(changed));
    EXPECT_TRUE(waitFor([&] { return reduce == false; }));

    // Unrelated settings change nothing.
    const QDBusMessage other =
        portalSettingChanged("org.freedesktop.appearance", "color-scheme", QVariant(1u));
    bus.send(other);
    reduce.reset();
    waitFor([] { return false; }, 200);
    EXPECT_FALSE(reduce.has_value());

    bus.unregisterService(kPortalService);
    bus.unregisterObject(kPortalPath);
    QDBusConnection::disconnectFromBus("fake-portal");
}
