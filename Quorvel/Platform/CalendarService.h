#pragma once
// The desktop's calendar and task store as the event store needs it. Every
// call may block on D-Bus: call it only from the calendar worker queue,
// never from the main thread. Change notices are delivered on the main
// thread.
#include "QuorvelKit/Calendar/CalendarItems.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel {

class CalendarService {
public:
    virtual ~CalendarService() = default;

    // False when no calendar service answers (nothing was read).
    // The occurrences of every enabled calendar overlapping [from, to),
    // repeating events expanded.
    virtual bool events(QuorvelKit::Date from, QuorvelKit::Date to,
                        std::vector<QuorvelKit::RawEvent>& out) = 0;
    // The open tasks of every enabled task list.
    virtual bool openTasks(std::vector<QuorvelKit::RawReminder>& out) = 0;
    // A task in the default task list; its identifier, or none on failure.
    // With `hasTime` the due moment keeps its time of day and gets one alarm
    // at that moment; without it only the date is kept.
    virtual std::optional<std::string> addTask(const std::string& title, std::optional<QuorvelKit::Date> due,
                                               bool hasTime) = 0;
    // False when no task has the identifier or the write failed.
    virtual bool completeTask(const std::string& id) = 0;
    virtual bool removeTask(const std::string& id) = 0;
    // `changed` runs on the main thread whenever a calendar or a task list
    // changes, whoever changed it. Called once, before any other call.
    virtual void watch(std::function<void()> changed) = 0;

    // The desktop's service (Evolution Data Server), reading floating times
    // and all-day dates in the IANA zone `zoneId`.
    static std::unique_ptr<CalendarService> desktop(const std::string& zoneId);
};

} // namespace Quorvel
