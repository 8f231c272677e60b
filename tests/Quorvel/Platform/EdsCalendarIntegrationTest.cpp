// The event and reminder store against the real Evolution Data Server,
// started by D-Bus activation on the harness's private session bus in a
// fresh HOME. The test writes through libecal as another client would.
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CalendarService.h"
#include "tests/support/SessionPromise.h"
#include "tests/support/TestTimes.h"
#include "tests/support/WaitFor.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <thread>
#include <unistd.h>

using namespace Quorvel;
using QuorvelKit::Date;
using QuorvelTest::utcTime;

namespace {

struct Client {
    ESourceRegistry* registry = nullptr;
    ECalClient* events = nullptr;
    ECalClient* tasks = nullptr;
    ~Client() {
        if (events) g_object_unref(events);
        if (tasks) g_object_unref(tasks);
        if (registry) g_object_unref(registry);
    }
    ECalClient* connect(ESource* source, ECalClientSourceType type) {
        GError* error = nullptr;
        EClient* c = e_cal_client_connect_sync(source, type, guint32(-1), nullptr, &error);
        if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
        return c ? E_CAL_CLIENT(c) : nullptr;
    }
    bool open() {
        GError* error = nullptr;
        registry = e_source_registry_new_sync(nullptr, &error);
        if (!registry) {
            ADD_FAILURE() << (error ? error->message : "no registry");
            if (error) g_error_free(error);
            return false;
        }
        ESource* cal = e_source_registry_ref_builtin_calendar(registry);
        ESource* list = e_source_registry_ref_builtin_task_list(registry);
        events = connect(cal, E_CAL_CLIENT_SOURCE_TYPE_EVENTS);
        tasks = connect(list, E_CAL_CLIENT_SOURCE_TYPE_TASKS);
        g_object_unref(cal);
        g_object_unref(list);
        return events && tasks;
    }
    std::string create(ECalClient* client, const char* ical) {
        ICalComponent* comp = i_cal_component_new_from_string(ical);
        EXPECT_TRUE(comp) << ical;
        if (!comp) return {};
        // The session's calendars outlive one test: start from a clean item.
        e_cal_client_remove_object_sync(client, i_cal_component_get_uid(comp), nullptr, E_CAL_OBJ_MOD_ALL,
                                        E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr);
        gchar* uid = nullptr;
        GError* error = nullptr;
        const bool ok =
            e_cal_client_create_object_sync(client, comp, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
        if (!ok) ADD_FAILURE() << (error ? error->message : "create failed");
        if (error) g_error_free(error);
        g_object_unref(comp);
        std::string out = uid ? uid : "";
        g_free(uid);
        return out;
    }
};

// A weekly meeting at 09:00 in Berlin, four times from 16 March 2026:
// clocks go forward on 29 March, so the UTC start moves from 08:00 to 07:00.
const char* kWeekly =
    "BEGIN:VEVENT\r\nUID:weekly-berlin\r\nSUMMARY:Weekly sync\r\n"
    "DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Berlin:20260316T090000\r\n"
    "DTEND;TZID=/freeassociation.sourceforge.net/Europe/Berlin:20260316T093000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=4\r\nLOCATION:https://us02web.zoom.us/j/812345?pwd=x\r\nEND:VEVENT\r\n";
const char* kSingle = "BEGIN:VEVENT\r\nUID:single\r\nSUMMARY:Dentist\r\n"
                      "DTSTART:20260310T143000Z\r\nDTEND:20260310T151500Z\r\nEND:VEVENT\r\n";
const char* kAllDay = "BEGIN:VEVENT\r\nUID:allday\r\nSUMMARY:Holiday\r\n"
                      "DTSTART;VALUE=DATE:20260320\r\nDTEND;VALUE=DATE:20260321\r\nEND:VEVENT\r\n";
const char* kTaskDated = "BEGIN:VTODO\r\nUID:task-milk\r\nSUMMARY:Buy milk\r\nDUE;VALUE=DATE:20260305\r\n"
                         "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
const char* kTaskTimed =
    "BEGIN:VTODO\r\nUID:task-call\r\nSUMMARY:Call the landlord\r\nDUE:20260304T090000Z\r\n"
    "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
const char* kTaskDone = "BEGIN:VTODO\r\nUID:task-done\r\nSUMMARY:Already done\r\nSTATUS:COMPLETED\r\n"
                        "PERCENT-COMPLETE:100\r\nEND:VTODO\r\n";

std::vector<QuorvelKit::CalendarEvent> titled(const std::vector<QuorvelKit::CalendarEvent>& events,
                                              const char* title) {
    std::vector<QuorvelKit::CalendarEvent> out;
    for (const auto& e : events)
        if (e.title == title) out.push_back(e);
    return out;
}

std::string utcStamp(Date date) {
    return QDateTime::fromSecsSinceEpoch(qint64(date.unixSeconds), QTimeZone::utc())
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        .toStdString();
}

bool hasReminder(const PortedEventStore& store, const char* title) {
    for (const auto& r : store.reminders())
        if (r.title == title) return true;
    return false;
}

// The calendar service's own bus names (its registry and calendar factory),
// as the bus can start them.
QStringList calendarServiceNames() {
    QStringList out;
    for (const QString& name : QDBusConnection::sessionBus().interface()->activatableServiceNames().value())
        if (name.startsWith(QLatin1String("org.gnome.evolution.dataserver.Sources")) ||
            name.startsWith(QLatin1String("org.gnome.evolution.dataserver.Calendar")))
            out << name;
    return out;
}

// The session's running calendar processes, found on this session's bus:
// each of the service's names with the process that owns it.
std::map<QString, uint> calendarProcesses() {
    auto* bus = QDBusConnection::sessionBus().interface();
    std::map<QString, uint> out;
    for (const QString& name : bus->registeredServiceNames().value())
        if (name.startsWith(QLatin1String("org.gnome.evolution.dataserver.Sources")) ||
            name.startsWith(QLatin1String("org.gnome.evolution.dataserver.Calendar")) ||
            name.startsWith(QLatin1String("org.gnome.evolution.dataserver.Subprocess.Backend.Calendar")))
            if (const auto pid = bus->servicePid(name); pid.isValid()) out[name] = pid.value();
    return out;
}

void reloadBusConfiguration() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

// While held, the bus cannot start the calendar service: each of its names
// gets a program that exits at once, in the session's own service folder,
// which the bus reads before the system's. As while a package upgrade has
// the service's files half replaced.
class CalendarServiceHold {
public:
    explicit CalendarServiceHold(const QStringList& names)
        : folder_(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/dbus-1/services")) {
        EXPECT_TRUE(QDir().mkpath(folder_));
        for (const QString& name : names) {
            QFile file(folder_ + QLatin1Char('/') + name + QStringLiteral(".service"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=/bin/false\n").arg(name).toUtf8());
            files_ << file.fileName();
        }
        reloadBusConfiguration();
    }
    ~CalendarServiceHold() { release(); }
    void release() {
        if (files_.isEmpty()) return;
        for (const QString& file : files_)
            QFile::remove(file);
        files_.clear();
        reloadBusConfiguration();
    }

private:
    QString folder_;
    QStringList files_;
};

struct EdsIntegration : ::testing::Test {
    QTemporaryDir dir;
    Client writer;
    void SetUp() override {
        ASSERT_TRUE(writer.open());
        ICalTimezone* berlin = i_cal_timezone_get_builtin_timezone("Europe/Berlin");
        ASSERT_TRUE(berlin);
        GError* error = nullptr;
        e_cal_client_add_timezone_sync(writer.events, berlin, nullptr, &error);
        if (error) g_error_free(error);
        for (const char* ical : {kWeekly, kSingle, kAllDay})
            writer.create(writer.events, ical);
        for (const char* ical : {kTaskDated, kTaskTimed, kTaskDone})
            writer.create(writer.tasks, ical);
    }
};

} // namespace

TEST_F(EdsIntegration, ServiceExpandsRepeatsAcrossDaylightSavingAndPlacesAllDayByDate) {
    // A user in New York: the all-day event covers that date there.
    auto service = CalendarService::desktop("America/New_York");
    std::vector<QuorvelKit::RawEvent> raw;
    ASSERT_TRUE(service->events(utcTime(2026, 3, 1), utcTime(2026, 4, 30), raw));
    const auto events = QuorvelKit::CalendarItems::events(raw);
    const auto weekly = titled(events, "Weekly sync");
    ASSERT_EQ(weekly.size(), 4u);
    EXPECT_EQ(weekly[0].start, utcTime(2026, 3, 16, 8));
    EXPECT_EQ(weekly[1].start, utcTime(2026, 3, 23, 8));
    EXPECT_EQ(weekly[2].start, utcTime(2026, 3, 30, 7));
    EXPECT_EQ(weekly[3].start, utcTime(2026, 4, 6, 7));
    EXPECT_NE(weekly[0].id, weekly[1].id);
    EXPECT_EQ(weekly[0].link, "https://us02web.zoom.us/j/812345?pwd=x");
    const auto holiday = titled(events, "Holiday");
    ASSERT_EQ(holiday.size(), 1u);
    EXPECT_TRUE(holiday[0].allDay);
    EXPECT_EQ(holiday[0].start, *QuorvelKit::Calendar("America/New_York").date({2026, 3, 20, 0, 0, 0}));
    EXPECT_EQ(holiday[0].end, *QuorvelKit::Calendar("America/New_York").date({2026, 3, 21, 0, 0, 0}));
    const auto single = titled(events, "Dentist");
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].start, utcTime(2026, 3, 10, 14, 30));
    EXPECT_EQ(single[0].color, holiday[0].color); // one calendar, one colour
}

TEST_F(EdsIntegration, StoreReadsCompletesAndFollowsAnotherClient) {
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    PortedEventStore store(std::shared_ptr<CalendarService>(CalendarService::desktop("UTC")), defaults);
    store.setMonth(utcTime(2026, 3, 15));
    store.requestCalendarAccess();
    store.requestRemindersAccess();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return store.events().size() >= 5 && store.reminders().size() >= 2; }, 30000));
    EXPECT_EQ(store.calendarAccess(), PortedEventStore::Access::granted);
    EXPECT_EQ(store.eventsOn(utcTime(2026, 3, 20, 12)).size(), 1u);
    ASSERT_EQ(store.reminders().size(), 2u); // the completed task is not open
    EXPECT_EQ(store.reminders()[0].title, "Call the landlord");
    EXPECT_EQ(store.reminders()[1].title, "Buy milk");
    EXPECT_EQ(store.reminders()[1].due, utcTime(2026, 3, 5));
    EXPECT_FALSE(store.reminders()[0].list.empty());

    std::optional<bool> completed;
    store.completeReminder(QStringLiteral("task-milk"), [&](bool ok) { completed = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.has_value(); }, 20000));
    EXPECT_TRUE(*completed);
    ASSERT_EQ(store.reminders().size(), 1u);
    // The task is completed in the service, not only gone from the list.
    auto service = CalendarService::desktop("UTC");
    std::vector<QuorvelKit::RawReminder> open;
    ASSERT_TRUE(service->openTasks(open));
    for (const auto& t : open)
        EXPECT_NE(t.uid, "task-milk");

    // Another client adds an event: the store hears of it and reloads.
    writer.create(writer.events, "BEGIN:VEVENT\r\nUID:late-addition\r\nSUMMARY:Added elsewhere\r\n"
                                 "DTSTART:20260312T100000Z\r\nDTEND:20260312T110000Z\r\nEND:VEVENT\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !titled(store.events(), "Added elsewhere").empty(); }, 30000));
}

TEST_F(EdsIntegration, ATaskDueInAZoneDefinedInsideTheListIsReadInThatZone) {
    // The zone as some calendar programs write it: a Windows name, defined
    // only by the list's own VTIMEZONE.
    const char* kZone =
        "BEGIN:VTIMEZONE\r\nTZID:Eastern Standard Time\r\n"
        "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
        "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
        "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    ICalComponent* vtimezone = i_cal_component_new_from_string(kZone);
    ASSERT_TRUE(vtimezone);
    ICalTimezone* zone = i_cal_timezone_new();
    ASSERT_TRUE(i_cal_timezone_set_component(zone, vtimezone));
    GError* error = nullptr;
    ASSERT_TRUE(e_cal_client_add_timezone_sync(writer.tasks, zone, nullptr, &error))
        << (error ? error->message : "");
    g_object_unref(zone);
    g_object_unref(vtimezone);
    // 09:00 Eastern, in winter and in summer time.
    writer.create(writer.tasks, "BEGIN:VTODO\r\nUID:task-eastern-winter\r\nSUMMARY:Winter call\r\n"
                                "DUE;TZID=Eastern Standard Time:20260304T090000\r\n"
                                "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n");
    writer.create(writer.tasks, "BEGIN:VTODO\r\nUID:task-eastern-summer\r\nSUMMARY:Summer call\r\n"
                                "DUE;TZID=Eastern Standard Time:20260701T090000\r\n"
                                "STATUS:NEEDS-ACTION\r\nEND:VTODO\r\n");

    // A user in London, where these are 14:00 and 14:00 (BST) local.
    auto service = CalendarService::desktop("Europe/London");
    std::vector<QuorvelKit::RawReminder> open;
    ASSERT_TRUE(service->openTasks(open));
    std::map<std::string, Date> due;
    for (const auto& t : open)
        if (t.due) due[t.uid] = *t.due;
    ASSERT_TRUE(due.count("task-eastern-winter"));
    ASSERT_TRUE(due.count("task-eastern-summer"));
    EXPECT_EQ(due["task-eastern-winter"], utcTime(2026, 3, 4, 14));
    EXPECT_EQ(due["task-eastern-summer"], utcTime(2026, 7, 1, 13));
    // A zone every system knows still reads as before.
    EXPECT_EQ(due["task-call"], utcTime(2026, 3, 4, 9));
}

TEST_F(EdsIntegration, UpcomingKeepsOnlyWhatOverlapsTheSpanInEveryZone) {
    // The all-day Holiday is 20 March wherever the user is; a span that ends
    // as that day begins must not bring it, though the service's walk does.
    for (const char* zoneId : {"UTC", "Europe/London", "America/New_York"}) {
        SCOPED_TRACE(zoneId);
        const QuorvelKit::Calendar zone(zoneId);
        UserDefaults defaults(dir.filePath(
            QStringLiteral("defaults-%1.json").arg(QString::fromLatin1(zoneId).replace('/', '-'))));
        defaults.set(QString::fromLatin1(PortedEventStore::kCalendarConsentKey), QStringLiteral("granted"));
        PortedEventStore store(std::shared_ptr<CalendarService>(CalendarService::desktop(zoneId)), defaults);
        auto titlesIn = [&](Date from, Date to) {
            std::optional<std::vector<std::string>> titles;
            store.upcoming(from, to, [&](std::vector<PortedEventStore::Upcoming> list) {
                titles.emplace();
                for (const auto& u : list)
                    titles->push_back(u.event.title);
            });
            EXPECT_TRUE(QTest::qWaitFor([&] { return titles.has_value(); }, 30000));
            return titles.value_or(std::vector<std::string>{"(no answer)"});
        };
        const Date the19th = *zone.date({2026, 3, 19, 0, 0, 0}), the20th = *zone.date({2026, 3, 20, 0, 0, 0}),
                   the21st = *zone.date({2026, 3, 21, 0, 0, 0});
        EXPECT_EQ(titlesIn(the19th, the20th), std::vector<std::string>{});
        EXPECT_EQ(titlesIn(the20th, the21st), std::vector<std::string>{"Holiday"});
        EXPECT_EQ(titlesIn(the21st, the21st.adding(86400)), std::vector<std::string>{});
        // A timed event that ends as the span starts, or starts as it ends.
        EXPECT_EQ(titlesIn(utcTime(2026, 3, 10, 12), utcTime(2026, 3, 10, 14, 30)),
                  std::vector<std::string>{});
        EXPECT_EQ(titlesIn(utcTime(2026, 3, 10, 15, 15), utcTime(2026, 3, 10, 18)),
                  std::vector<std::string>{});
        EXPECT_EQ(titlesIn(utcTime(2026, 3, 10, 15), utcTime(2026, 3, 10, 18)),
                  std::vector<std::string>{"Dentist"});
    }
}

TEST_F(EdsIntegration, EventsAndTasksComeBackWhenTheCalendarProcessesEndAndReturn) {
    // It ends calendar processes and rewrites the bus's service folder:
    // only ever inside the harness's own session.
    const QString sessionDir = qEnvironmentVariable("QUORVEL_SESSION_DIR");
    ASSERT_TRUE(QuorvelTest::sessionPromises("bus") && !sessionDir.isEmpty() &&
                qEnvironmentVariable("XDG_DATA_HOME").startsWith(sessionDir + QLatin1Char('/')))
        << "run this inside the session harness (tests/harness/with-session)";
    QUORVEL_NEEDS(QDBusConnection::sessionBus().isConnected(), "bus");
    auto* bus = QDBusConnection::sessionBus().interface();
    const QStringList names = calendarServiceNames();
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char(' ')).toStdString();
    QString registryName;
    for (const QString& name : names)
        if (name.contains(QLatin1String(".Sources"))) registryName = name;
    ASSERT_FALSE(registryName.isEmpty());

    // A minute from now: today, for the month and for the Today card.
    const Date now = Clock::shared().now();
    const std::string start = utcStamp(now), end = utcStamp(now.adding(60));
    writer.create(writer.events, ("BEGIN:VEVENT\r\nUID:restart-review\r\nSUMMARY:Restart review\r\nDTSTART:" +
                                  start + "\r\nDTEND:" + end + "\r\nEND:VEVENT\r\n")
                                     .c_str());
    writer.create(writer.tasks,
                  "BEGIN:VTODO\r\nUID:restart-plants\r\nSUMMARY:Water the plants\r\nSTATUS:NEEDS-ACTION\r\n"
                  "END:VTODO\r\n");

    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    PortedEventStore store(std::shared_ptr<CalendarService>(CalendarService::desktop("UTC")), defaults);
    store.requestCalendarAccess();
    store.requestRemindersAccess();
    // What Calendar, Reminders and the Today card show.
    auto showsBoth = [&] {
        return store.calendarAccess() == PortedEventStore::Access::granted &&
               store.remindersAccess() == PortedEventStore::Access::granted &&
               !titled(store.eventsToday(Clock::shared().now()), "Restart review").empty() &&
               hasReminder(store, "Water the plants");
    };
    ASSERT_TRUE(QuorvelTest::waitFor(showsBoth, 30000));
    auto refresh = [&] {
        store.refreshAccess();
        store.reloadEvents();
        store.reloadReminders();
        store.waitForIdle();
    };

    // A second service, read straight from this thread: it hears of the
    // end only when the main loop next runs.
    auto direct = CalendarService::desktop("UTC");
    auto directReads = [&] {
        std::vector<QuorvelKit::RawEvent> events;
        std::vector<QuorvelKit::RawReminder> tasks;
        const bool ok =
            direct->events(now.adding(-86400), now.adding(86400), events) && direct->openTasks(tasks);
        return ok && !titled(QuorvelKit::CalendarItems::events(events), "Restart review").empty() &&
               !tasks.empty();
    };
    ASSERT_TRUE(directReads());

    // The processes end (a crash, an upgrade, a logout elsewhere), and for
    // now the bus cannot start them again.
    CalendarServiceHold hold(names);
    const auto processes = calendarProcesses();
    ASSERT_TRUE(processes.count(registryName)) << "the registry is not running";
    for (const auto& [name, pid] : processes) {
        ASSERT_GT(pid, 1u) << name.toStdString();
        ASSERT_NE(pid_t(pid), getpid()) << name.toStdString();
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0) << name.toStdString();
    }
    // Polled without running the main loop, so no client has been told yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!calendarProcesses().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(calendarProcesses().empty());
    ASSERT_FALSE(bus->startService(registryName).isValid()) << "the bus still starts the registry";

    // A read through clients that have not heard of the end fails; it does
    // not come back as a quiet day.
    {
        std::vector<QuorvelKit::RawEvent> events;
        std::vector<QuorvelKit::RawReminder> tasks;
        EXPECT_FALSE(direct->events(now.adding(-86400), now.adding(86400), events));
        EXPECT_FALSE(direct->openTasks(tasks));
    }

    // A Refresh says the service is missing: never an empty day.
    refresh();
    EXPECT_EQ(store.calendarAccess(), PortedEventStore::Access::unavailable);
    EXPECT_EQ(store.remindersAccess(), PortedEventStore::Access::unavailable);
    EXPECT_TRUE(store.events().empty());
    EXPECT_TRUE(store.reminders().empty());

    // Another client starts the service again: the store sees the registry's
    // new owner and reads everything again by itself.
    hold.release();
    ASSERT_TRUE(bus->startService(registryName).isValid());
    EXPECT_TRUE(QuorvelTest::waitFor(showsBoth, 30000));
    refresh();
    EXPECT_TRUE(showsBoth());
    EXPECT_TRUE(directReads());

    // Change notices come again, from the lists connected anew.
    Client another;
    ASSERT_TRUE(another.open());
    another.create(another.events, ("BEGIN:VEVENT\r\nUID:restart-later\r\nSUMMARY:Added after the restart\r\n"
                                    "DTSTART:" +
                                    start + "\r\nDTEND:" + end + "\r\nEND:VEVENT\r\n")
                                       .c_str());
    EXPECT_TRUE(QuorvelTest::waitFor(
        [&] { return !titled(store.events(), "Added after the restart").empty(); }, 30000));

    // The session's lists outlive this test.
    for (const auto& [client, uid] : {std::pair{another.events, "restart-review"},
                                      {another.events, "restart-later"},
                                      {another.tasks, "restart-plants"}})
        e_cal_client_remove_object_sync(client, uid, nullptr, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE,
                                        nullptr, nullptr);
}
