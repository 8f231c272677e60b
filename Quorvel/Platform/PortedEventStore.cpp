/*
 * Keeps the loaded events, today's events and the open reminders, and refills them from the
 * calendar service through a worker queue. A reload takes a new generation number, reads on the
 * worker using captured values, then returns to the store, which notes whether the service
 * answered, drops outdated results and publishes the rest. The access states are worked out from
 * the stored consent and a single flag for the service being down, shared by calendar and
 * reminders. That flag has to be updated before a result is judged, because it decides whether
 * access counts as granted.
 */
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Foundation/UserDefaults.h"
#include "Quorvel/Platform/CalendarService.h"

#include <QCoreApplication>
#include <QPointer>

namespace Quorvel {

using QuorvelKit::CalendarItems;
using QuorvelKit::Date;

namespace {
// Several clients report one change; they are read again once.
constexpr double kChangeSettle = 0.25;
} // namespace

// Takes over the stored consent but loads nothing; the lists stay empty until a reload is asked
// for.
PortedEventStore::PortedEventStore(std::shared_ptr<CalendarService> service, UserDefaults& defaults,
                                   QObject* parent)
    : QObject(parent), service_(std::move(service)), defaults_(defaults), month_(Clock::shared().now()) {
    refreshAccess();
}

// Cancels the delayed reload first so it can't queue new work, then waits for the worker, which
// can take as long as the service call in progress.
PortedEventStore::~PortedEventStore() {
    if (changeReload_) changeReload_->cancel();
    queue_.waitUntilIdle();
}

// No stored value means notAsked, "granted" means granted or unavailable depending on
// serviceDown_, and any other text counts as denied.
PortedEventStore::Access PortedEventStore::accessFor(const char* key) const {
    const auto consent = defaults_.stringValue(QString::fromLatin1(key));
    if (!consent) return Access::notAsked;
    if (*consent == QLatin1String("granted")) return serviceDown_ ? Access::unavailable : Access::granted;
    return Access::denied;
}

// Both states are stored before the signal, so a listener that reads them sees the new pair.
// Unchanged states emit nothing, which lets refreshAccess() be called freely.
void PortedEventStore::setAccess(Access calendar, Access reminders) {
    const bool change = calendar != calendarAccess_ || reminders != remindersAccess_;
    calendarAccess_ = calendar;
    remindersAccess_ = reminders;
    if (change) Q_EMIT accessChanged();
}

void PortedEventStore::refreshAccess() {
    setAccess(accessFor(kCalendarConsentKey), accessFor(kRemindersConsentKey));
}

// Acts only when the answer differs from the last known state. One failed read of either kind
// turns both granted states to unavailable, and the next successful one turns them back.
void PortedEventStore::serviceAnswered(bool ok) {
    if (serviceDown_ == !ok) return;
    serviceDown_ = !ok;
    refreshAccess();
}

// Asking again (the tools' "Try again") tries the service again; until it
// answers, a service that was missing is still said to be missing, never
// shown as an allowed, empty day.
void PortedEventStore::requestCalendarAccess() {
    // The order matters: refreshAccess() reads the consent back from the defaults, and the reload
    // then decides by the refreshed state.
    defaults_.set(QString::fromLatin1(kCalendarConsentKey), QStringLiteral("granted"));
    refreshAccess();
    reloadEvents();
}

void PortedEventStore::requestRemindersAccess() {
    defaults_.set(QString::fromLatin1(kRemindersConsentKey), QStringLiteral("granted"));
    refreshAccess();
    reloadReminders();
}

// The reload does the clearing here: with access denied it empties the lists, and its new
// generation number discards a fetch still running.
void PortedEventStore::denyCalendarAccess() {
    defaults_.set(QString::fromLatin1(kCalendarConsentKey), QStringLiteral("denied"));
    refreshAccess();
    reloadEvents();
}

void PortedEventStore::denyRemindersAccess() {
    defaults_.set(QString::fromLatin1(kRemindersConsentKey), QStringLiteral("denied"));
    refreshAccess();
    reloadReminders();
}

// Called by both reloads after their access check, so watching doesn't begin before consent. The
// flag is set before the work is queued, which keeps later reloads from registering a second
// watch. The callback holds a QPointer because the service may outlive this store.
void PortedEventStore::ensureWatching() {
    if (watching_ || !service_) return;
    watching_ = true;
    QPointer<PortedEventStore> self(this);
    auto service = service_;
    queue_.async([service, self] {
        service->watch([self] {
            if (self) self->scheduleChangeReload();
        });
    });
}

// The delay runs from the first report and later ones don't extend it: reports at 0, 0.1 and 0.2 s
// share one reload at 0.25 s, so a steady stream of changes can't postpone it forever.
void PortedEventStore::scheduleChangeReload() {
    if (changeReload_ && changeReload_->isPending()) return;
    QPointer<PortedEventStore> self(this);
    changeReload_ = MainQueue::after(kChangeSettle, [self] {
        if (!self) return;
        self->refreshAccess();
        self->reloadEvents();
        self->reloadReminders();
    });
}

void PortedEventStore::setMonth(Date month) {
    month_ = month;
    Q_EMIT monthChanged();
    reloadEvents();
}

void PortedEventStore::reloadEvents() {
    // Raised before the access check, so that a refusal also outdates fetches already under way.
    const quint64 generation = ++eventsGeneration_;
    // Unavailable passes as well: a new read is how a service that has come back gets noticed.
    if (calendarAccess_ != Access::granted && calendarAccess_ != Access::unavailable) {
        events_.clear();
        today_.clear();
        todayStart_.reset();
        Q_EMIT eventsChanged();
        return;
    }
    if (!service_) return;
    ensureWatching();
    const auto& calendar = userCalendar();
    const auto window = CalendarItems::monthWindow(month_, calendar);
    const Date dayStart = calendar.startOfDay(Clock::shared().now());
    // Passed through startOfDay() again so that the end is a day boundary too, not merely a moment
    // one day later.
    const Date dayEnd = calendar.startOfDay(calendar.addingDays(dayStart, 1));
    struct Loaded {
        bool ok = false;
        std::vector<Event> month, today;
    };
    auto service = service_;
    // The worker gets copies and no `this`, so it never touches the store's members; the shared
    // pointer keeps the service alive during the read.
    queue_.async(
        [service, window, dayStart, dayEnd] {
            Loaded loaded;
            std::vector<QuorvelKit::RawEvent> raw;
            loaded.ok = service->events(window.start, window.end, raw);
            loaded.month = CalendarItems::events(raw);
            // Home's Today card reads today whatever month the Calendar
            // shows; a month away from today needs a read of its own.
            if (!(dayStart < window.start) && !(window.end < dayEnd)) {
                loaded.today = CalendarItems::overlapping(loaded.month, dayStart, dayEnd);
            } else if (loaded.ok) {
                std::vector<QuorvelKit::RawEvent> day;
                loaded.ok = service->events(dayStart, dayEnd, day);
                loaded.today = CalendarItems::overlapping(CalendarItems::events(day), dayStart, dayEnd);
            }
            return loaded;
        },
        this,
        [this, generation, dayStart](Loaded result) {
            // Comes before the generation check because even an outdated result shows whether the
            // service is there. It also comes before the access check: the first good read after
            // an outage must turn unavailable into granted, or its events would be cleared below.
            serviceAnswered(result.ok);
            if (generation != eventsGeneration_) return;
            // Covers a failed read as well as consent withdrawn meanwhile; the empty lists are
            // still published, so old events don't stay on show.
            if (calendarAccess_ != Access::granted) {
                result.month.clear();
                result.today.clear();
            }
            events_ = std::move(result.month);
            today_ = std::move(result.today);
            todayStart_ = dayStart;
            Q_EMIT eventsChanged();
        });
}

std::vector<PortedEventStore::Event> PortedEventStore::eventsOn(Date day) const {
    return CalendarItems::eventsOn(events_, day, userCalendar());
}

std::vector<PortedEventStore::Event> PortedEventStore::eventsToday(Date now) const {
    const auto& calendar = userCalendar();
    // Once `now` passes into another day, today_ belongs to the day before and must not be used.
    if (todayStart_ && calendar.startOfDay(now) == *todayStart_)
        return CalendarItems::eventsOn(today_, now, calendar);
    return eventsOn(now);
}

// An empty or reversed span, missing consent or a missing service calls `done` at once, before
// this returns; otherwise it is called later with the worker's result. There is no generation
// check, since each caller waits for its own span and the stored lists are not touched.
void PortedEventStore::upcoming(Date from, Date to, std::function<void(std::vector<Upcoming>)> done) {
    // A service that did not answer last time is asked again: it may be back.
    const bool allowed = calendarAccess_ == Access::granted || calendarAccess_ == Access::unavailable;
    if (!allowed || !(to > from) || !service_) {
        if (done) done({});
        return;
    }
    auto service = service_;
    queue_.async(
        [service, from, to] {
            std::vector<QuorvelKit::RawEvent> raw;
            const bool ok = service->events(from, to, raw);
            // The service's walk also hands over what only touches the
            // span's ends (an all-day event starting as the span ends).
            return std::make_pair(ok, CalendarItems::overlapping(CalendarItems::events(raw), from, to));
        },
        this,
        [this, done](std::pair<bool, std::vector<Event>> result) {
            // Whether the service answered shows in calendarAccess().
            serviceAnswered(result.first);
            std::vector<Upcoming> out;
            // Judged after serviceAnswered(), so a good answer following an outage is passed on,
            // while consent withdrawn during the read gives an empty list.
            if (calendarAccess_ == Access::granted)
                for (auto& e : result.second)
                    out.push_back({e, e.link});
            if (done) done(std::move(out));
        });
}

void PortedEventStore::reloadReminders() {
    // Works as in reloadEvents(), with a counter of its own so that event reloads don't discard
    // reminder fetches.
    const quint64 generation = ++remindersGeneration_;
    if (remindersAccess_ != Access::granted && remindersAccess_ != Access::unavailable) {
        reminders_.clear();
        Q_EMIT remindersChanged();
        return;
    }
    if (!service_) return;
    ensureWatching();
    auto service = service_;
    queue_.async(
        [service] {
            std::vector<QuorvelKit::RawReminder> raw;
            const bool ok = service->openTasks(raw);
            return std::make_pair(ok, CalendarItems::reminders(raw));
        },
        this,
        [this, generation](std::pair<bool, std::vector<Reminder>> result) {
            serviceAnswered(result.first);
            // A fetch that started before a newer one (or before a tick-off
            // took an entry out) would bring back an older list.
            if (generation != remindersGeneration_) return;
            if (remindersAccess_ != Access::granted) result.second.clear();
            reminders_ = std::move(result.second);
            Q_EMIT remindersChanged();
        });
}

void PortedEventStore::addReminder(const QString& title, std::optional<Date> due, bool hasTime,
                                   std::function<void(std::optional<QString>)> done) {
    // Stricter than the reloads: while the service is unavailable an addition is refused at once
    // instead of being tried.
    if (remindersAccess_ != Access::granted || !service_) {
        if (done) done(std::nullopt);
        return;
    }
    auto service = service_;
    const std::string text = title.toStdString();
    queue_.async([service, text, due, hasTime] { return service->addTask(text, due, hasTime); }, this,
                 [this, done](std::optional<std::string> id) {
                     // The reload is only queued here, so reminders() doesn't hold the new entry
                     // yet when `done` runs.
                     if (id) reloadReminders();
                     if (done) done(id ? std::optional<QString>(QString::fromStdString(*id)) : std::nullopt);
                 });
}

// Edits the loaded list directly instead of fetching it again, and signals only if an entry really
// left.
void PortedEventStore::dropReminder(const QString& id) {
    const std::string key = id.toStdString();
    const auto before = reminders_.size();
    std::erase_if(reminders_, [&](const Reminder& r) { return r.id == key; });
    ++remindersGeneration_; // a fetch in flight may still hold it
    if (reminders_.size() != before) Q_EMIT remindersChanged();
}

// The entry stays listed until the service confirms, so a failure leaves the list as it was. On
// success it is dropped before `done` runs, and the callback already sees the shorter list.
void PortedEventStore::completeReminder(const QString& id, std::function<void(bool)> done) {
    if (!service_) {
        if (done) done(false);
        return;
    }
    auto service = service_;
    const std::string key = id.toStdString();
    queue_.async([service, key] { return service->completeTask(key); }, this,
                 [this, id, done](bool ok) {
                     if (ok) dropReminder(id);
                     if (done) done(ok);
                 });
}

void PortedEventStore::removeReminder(const QString& id, std::function<void(bool)> done) {
    if (!service_) {
        if (done) done(false);
        return;
    }
    auto service = service_;
    const std::string key = id.toStdString();
    queue_.async([service, key] { return service->removeTask(key); }, this,
                 [this, id, done](bool ok) {
                     if (ok) dropReminder(id);
                     if (done) done(ok);
                 });
}

// For an added reminder, the first round runs the addition and delivers its id, which queues a
// reload; the second delivers the reloaded list. The fixed count keeps work that queues more work
// from holding this forever.
void PortedEventStore::waitForIdle() {
    // A result may queue more work (an added reminder reloads the list).
    for (int i = 0; i < 4; ++i) {
        queue_.waitUntilIdle();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace Quorvel
