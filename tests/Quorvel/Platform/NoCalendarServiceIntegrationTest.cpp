// The desktop's calendar service on a session bus that cannot start
// Evolution Data Server (the harness's QUORVEL_SESSION_NO_CALENDAR): the
// source registry still hands out an empty client there, and the store
// must tell the missing service, not show an empty calendar.
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CalendarService.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "tests/support/SessionPromise.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Quorvel;
using Access = PortedEventStore::Access;

TEST(NoCalendarServiceIntegration, TheStoreSaysTheServiceIsMissing) {
    ASSERT_TRUE(QuorvelTest::sessionPromises("no-calendar"))
        << "run this inside a session without the service";
    auto* bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(bus);
    const QStringList activatable = bus->activatableServiceNames().value();
    for (const QString& name : activatable)
        ASSERT_FALSE(name.startsWith(QLatin1String("org.gnome.evolution.dataserver."))) << name.toStdString();

    auto service = std::shared_ptr<CalendarService>(CalendarService::desktop("UTC"));
    std::vector<QuorvelKit::RawEvent> raw;
    std::vector<QuorvelKit::RawReminder> tasks;
    EXPECT_FALSE(service->events(QuorvelKit::Date::fromUnix(0), QuorvelKit::Date::fromUnix(86400), raw));
    EXPECT_FALSE(service->openTasks(tasks));
    EXPECT_FALSE(service->addTask("Buy milk", std::nullopt, false));

    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    PortedEventStore store(service, defaults);
    store.requestCalendarAccess();
    store.requestRemindersAccess();
    store.waitForIdle();
    EXPECT_EQ(store.calendarAccess(), Access::unavailable);
    EXPECT_EQ(store.remindersAccess(), Access::unavailable);
    EXPECT_TRUE(store.events().empty());
}
