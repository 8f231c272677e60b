#pragma once
// The application's one gateway to the user's calendars and open reminders:
// the access states, the events around the month the Calendar tool shows,
// the open reminders of all lists, and reminder edits. Access is the user's
// own consent, kept in the defaults: nothing is read before the user allows
// it. Reads and writes run on a worker queue and publish on the main thread;
// a reload that started before a newer one publishes nothing.
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/SerialQueue.h"
#include "QuorvelKit/Calendar/CalendarItems.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel {

class CalendarService;
class UserDefaults;

class PortedEventStore : public QObject {
    Q_OBJECT
public:
    // `unavailable`: the user allowed access but no calendar service answers.
    enum class Access { notAsked, granted, denied, unavailable };
    using Event = QuorvelKit::CalendarEvent;
    using Reminder = QuorvelKit::CalendarReminder;
    struct Upcoming {
        Event event;
        std::optional<std::string> link;
        friend bool operator==(const Upcoming&, const Upcoming&) = default;
    };

    static constexpr const char* kCalendarConsentKey = "calendar.access";
    static constexpr const char* kRemindersConsentKey = "reminders.access";

    PortedEventStore(std::shared_ptr<CalendarService> service, UserDefaults& defaults,
                     QObject* parent = nullptr);
    ~PortedEventStore() override;

    Access calendarAccess() const { return calendarAccess_; }
    Access remindersAccess() const { return remindersAccess_; }
    const std::vector<Event>& events() const { return events_; }
    const std::vector<Reminder>& reminders() const { return reminders_; }
    QuorvelKit::Date month() const { return month_; }
    // Any moment of the month to show; always reloads the events.
    void setMonth(QuorvelKit::Date month);

    // Reads the consent and what the service last answered; never prompts.
    void refreshAccess();
    // The user allows access (from a tool's panel): stores the consent and
    // loads.
    void requestCalendarAccess();
    void requestRemindersAccess();
    // The user turns access off: stores the refusal and empties the list.
    void denyCalendarAccess();
    void denyRemindersAccess();

    void reloadEvents();
    // The loaded events overlapping the calendar day of `day`.
    std::vector<Event> eventsOn(QuorvelKit::Date day) const;
    // Today's events, whatever month the Calendar tool shows: every event
    // reload also reads the day it ran on. Before the first reload of a new
    // day it falls back to the month's events.
    std::vector<Event> eventsToday(QuorvelKit::Date now) const;
    // A fresh read of [from, to), independent of the loaded month; also
    // tried while the service is unavailable. Empty when the service did not
    // answer, which calendarAccess() then tells.
    void upcoming(QuorvelKit::Date from, QuorvelKit::Date to,
                  std::function<void(std::vector<Upcoming>)> done);

    void reloadReminders();
    void addReminder(const QString& title, std::optional<QuorvelKit::Date> due, bool hasTime,
                     std::function<void(std::optional<QString>)> done = {});
    // On success the reminder leaves the list at once; `done` gets the result.
    void completeReminder(const QString& id, std::function<void(bool)> done = {});
    void removeReminder(const QString& id, std::function<void(bool)> done = {});

    // Waits for the worker's queued work and delivers its results (tests).
    void waitForIdle();

Q_SIGNALS:
    void accessChanged();
    void eventsChanged();
    // After every completed reminder fetch, also when the list is unchanged.
    void remindersChanged();
    void monthChanged();

private:
    Access accessFor(const char* key) const;
    void setAccess(Access calendar, Access reminders);
    void ensureWatching();
    void serviceAnswered(bool ok);
    void scheduleChangeReload();
    void dropReminder(const QString& id);

    std::shared_ptr<CalendarService> service_;
    UserDefaults& defaults_;
    SerialQueue queue_{"calendar"};
    Access calendarAccess_ = Access::notAsked;
    Access remindersAccess_ = Access::notAsked;
    std::vector<Event> events_;
    std::vector<Event> today_;
    std::optional<QuorvelKit::Date> todayStart_;
    std::vector<Reminder> reminders_;
    QuorvelKit::Date month_;
    bool serviceDown_ = false;
    bool watching_ = false;
    quint64 eventsGeneration_ = 0;
    quint64 remindersGeneration_ = 0;
    WorkHandle changeReload_;
};

} // namespace Quorvel
