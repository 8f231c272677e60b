/*
 * Runs the event store against a fake calendar service and a clock that moves only when told to.
 * Requests return before their work is done, so a test asks for something, calls settle() and then
 * looks at the store's lists, its access states and the service's read counters. Tests steer the
 * service through its fields, such as up, failWrites and tasks. Consent is kept in the defaults
 * file, which a second store can share.
 */
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CalendarService.h"
#include "tests/support/FakeCalendarService.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

using namespace Quorvel;
using Access = PortedEventStore::Access;
using Quorvel::Testing::FakeCalendarService;
using QuorvelKit::Date;

namespace {

// The store is declared last because it is built from the service and the defaults, and members
// are destroyed in reverse order.
struct PortedEventStoreTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<VirtualClock> clock =
        std::make_shared<VirtualClock>(Date::fromUnix(1'772'712'000)); // 2026-03-05 12:00 UTC
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<FakeCalendarService> service = std::make_shared<FakeCalendarService>();
    std::unique_ptr<PortedEventStore> store;

    // The event runs from 13:00 to 13:30 on the clock's day and has its link only in the notes, so
    // the store has to find it there. The undated task "a" is put before "b", due at 12:10, so
    // that a list in due order differs from the order of the service.
    void SetUp() override {
        Clock::install(clock);
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        QuorvelKit::RawEvent e;
        e.uid = "standup";
        e.title = "Standup";
        e.start = clock->now().adding(3600);
        e.end = clock->now().adding(5400);
        e.notes = "https://meet.google.com/abc-defg-hij";
        service->rawEvents.push_back(e);
        service->tasks = {{"a", "Later", std::nullopt, "Home", std::nullopt},
                          {"b", "Soon", clock->now().adding(600), "Work", std::nullopt}};
        store = std::make_unique<PortedEventStore>(service, *defaults);
    }
    // The store goes first, while the clock, the service and the defaults are still there. Then
    // the virtual clock is taken out, since an installed clock would outlast this test.
    void TearDown() override {
        store.reset();
        Clock::install(nullptr);
    }
    // Must come before a check on anything fetched; until then the lists may still show the
    // earlier state.
    void settle() { store->waitForIdle(); }
};

// Keeps the order of the list, so comparing ids checks the sorting too.
std::vector<std::string> ids(const std::vector<PortedEventStore::Reminder>& list) {
    std::vector<std::string> out;
    for (const auto& r : list)
        out.push_back(r.id);
    return out;
}

} // namespace

// Reloading without consent must not even reach the service; the sum of both counters being 0
// shows that for events and tasks together.
TEST_F(PortedEventStoreTest, NothingIsReadBeforeTheUserAllowsIt) {
    EXPECT_EQ(store->calendarAccess(), Access::notAsked);
    store->reloadEvents();
    store->reloadReminders();
    settle();
    EXPECT_EQ(service->eventReads + service->taskReads, 0);
    EXPECT_TRUE(store->events().empty());

    store->requestCalendarAccess();
    settle();
    EXPECT_EQ(store->calendarAccess(), Access::granted);
    ASSERT_EQ(store->events().size(), 1u);
    EXPECT_EQ(store->events()[0].link, "https://meet.google.com/abc-defg-hij");
    EXPECT_EQ(store->eventsOn(clock->now()).size(), 1u);
    EXPECT_EQ(store->remindersAccess(), Access::notAsked); // each consent stands alone

    // Turning access off empties the list at once and reads nothing more.
    const int reads = service->eventReads;
    // The counter was noted just before, so a read caused by the refusal itself would show.
    store->denyCalendarAccess();
    settle();
    EXPECT_EQ(store->calendarAccess(), Access::denied);
    EXPECT_TRUE(store->events().empty());
    EXPECT_EQ(service->eventReads, reads);
    // The consent is the user's and survives a relaunch.
    PortedEventStore again(service, *defaults);
    // No request and no settle() here: the new store knows the refusal from the defaults as soon
    // as it is built.
    EXPECT_EQ(again.calendarAccess(), Access::denied);
}

// Starts two reloads without settling in between, with the data changing after the first has
// begun.
TEST_F(PortedEventStoreTest, ANewerFetchWinsOverAnOlderOne) {
    store->requestRemindersAccess();
    settle();
    EXPECT_EQ(ids(store->reminders()), (std::vector<std::string>{"b", "a"}));

    // Created after the first load has settled, so it counts only what the two reloads below
    // announce.
    QSignalSpy spy(store.get(), &PortedEventStore::remindersChanged);
    store->reloadReminders();
    {
        // A reload is already under way and may be reading the tasks at this moment, hence the
        // lock.
        std::lock_guard lock(service->mutex);
        service->tasks.push_back({"c", "Newest", std::nullopt, "", std::nullopt});
    }
    store->reloadReminders();
    settle();
    // The first answer (without "c") was started before the second: dropped.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(ids(store->reminders()), (std::vector<std::string>{"b", "a", "c"}));
}

// The list changes only when the service confirms the write. An unknown id and a failing write
// both report false, and "a" stays listed in both cases.
TEST_F(PortedEventStoreTest, CompletingDropsTheEntryOnlyOnSuccess) {
    store->requestRemindersAccess();
    settle();
    std::optional<bool> result;
    store->completeReminder(QStringLiteral("b"), [&](bool ok) { result = ok; });
    settle();
    EXPECT_EQ(result, true);
    EXPECT_EQ(ids(store->reminders()), (std::vector<std::string>{"a"}));

    store->completeReminder(QStringLiteral("nothing"), [&](bool ok) { result = ok; });
    settle();
    EXPECT_EQ(result, false);
    service->failWrites = true;
    store->completeReminder(QStringLiteral("a"), [&](bool ok) { result = ok; });
    settle();
    EXPECT_EQ(result, false);
    EXPECT_EQ(ids(store->reminders()), (std::vector<std::string>{"a"}));

    service->failWrites = false;
    std::optional<QString> added;
    store->addReminder(QStringLiteral("Milk"), std::nullopt, false,
                       [&](std::optional<QString> id) { added = id; });
    settle();
    // An optional id rather than a bool: the caller learns under which id the new entry is kept.
    EXPECT_EQ(added, QStringLiteral("new-Milk"));
    EXPECT_EQ(ids(store->reminders()), (std::vector<std::string>{"a", "new-Milk"}));
}

// The user's consent outlives the outage: once the service is back, a plain reload is enough to
// reach granted, with no second request.
TEST_F(PortedEventStoreTest, AMissingServiceIsSaidPlainlyAndRetried) {
    service->up = false;
    store->requestCalendarAccess();
    settle();
    EXPECT_EQ(store->calendarAccess(), Access::unavailable);
    EXPECT_TRUE(store->events().empty());
    service->up = true;
    store->reloadEvents();
    settle();
    EXPECT_EQ(store->calendarAccess(), Access::granted);
    EXPECT_EQ(store->events().size(), 1u);
}

TEST_F(PortedEventStoreTest, TryAgainKeepsSayingTheServiceIsMissingUntilItAnswers) {
    // "Try again" asks for access again. While the service is being asked,
    // the tools must not show an allowed, empty day.
    service->up = false;
    store->requestCalendarAccess();
    store->requestRemindersAccess();
    settle();
    ASSERT_EQ(store->calendarAccess(), Access::unavailable);
    // Records both states at the moment of each signal, so a state that showed only briefly would
    // be caught as well.
    std::vector<std::pair<Access, Access>> shown;
    QObject::connect(store.get(), &PortedEventStore::accessChanged,
                     [&] { shown.emplace_back(store->calendarAccess(), store->remindersAccess()); });
    store->requestCalendarAccess();
    store->requestRemindersAccess();
    // Checked before settle() on purpose, while the new request is still open.
    EXPECT_EQ(store->calendarAccess(), Access::unavailable);
    settle();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(store->remindersAccess(), Access::unavailable);

    service->up = true;
    store->requestCalendarAccess();
    store->requestRemindersAccess();
    settle();
    // One signal for two requests, and both states are already granted when it is sent; listeners
    // never see one without the other here.
    EXPECT_EQ(shown, (std::vector<std::pair<Access, Access>>{{Access::granted, Access::granted}}));
    EXPECT_EQ(store->events().size(), 1u);
    EXPECT_EQ(store->reminders().size(), 2u);
}

TEST_F(PortedEventStoreTest, ChangeNoticesReloadOnceAfterTheySettle) {
    store->requestCalendarAccess();
    store->requestRemindersAccess();
    settle();
    // The store has registered its own callback with the service; calling it plays the part of a
    // change made elsewhere.
    ASSERT_TRUE(service->changed);
    const int events = service->eventReads, tasks = service->taskReads;
    service->changed();
    service->changed();
    settle();
    // The reload waits on the virtual clock, so nothing is read until time is moved on. 0.3
    // seconds is enough for it to come due, and the two notices end in one read of each kind.
    clock->advance(0.3);
    settle();
    EXPECT_EQ(service->eventReads, events + 1);
    EXPECT_EQ(service->taskReads, tasks + 1);
}

// Three ways to be answered: without access and for a range of no length the callback runs before
// upcoming() returns, with an empty list. A real range needs settle() first.
TEST_F(PortedEventStoreTest, UpcomingIsAFreshReadOfTheRange) {
    std::optional<std::vector<PortedEventStore::Upcoming>> got;
    store->upcoming(clock->now(), clock->now().adding(86400), [&](auto list) { got = std::move(list); });
    ASSERT_TRUE(got); // no access: answered at once, empty
    EXPECT_TRUE(got->empty());
    store->requestCalendarAccess();
    settle();
    got.reset();
    // Start and end are the same, so there is nothing to look up, although access is granted by
    // now.
    store->upcoming(clock->now(), clock->now(), [&](auto list) { got = std::move(list); });
    EXPECT_TRUE(got && got->empty());
    got.reset();
    store->upcoming(clock->now(), clock->now().adding(86400), [&](auto list) { got = std::move(list); });
    settle();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0].link, (*got)[0].event.link);
}
