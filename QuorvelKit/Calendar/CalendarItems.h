#pragma once
// The calendar's events and open reminders as the tools show them, and the
// rules over them that need no calendar service: occurrence ids, ordering,
// the events of a day, the loaded window around a month and the day dots.
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Base/Rgb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QuorvelKit {

// The colour of an item whose calendar has none.
inline constexpr Rgb kCalendarGray = Rgb::fromHex(0x8E8E93);

struct CalendarEvent {
    std::string id; // the item's identifier followed by its start (one id per occurrence)
    std::string title;
    Date start;
    Date end;
    bool allDay = false;
    Rgb color = kCalendarGray;
    std::optional<std::string> link; // call link
    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

struct CalendarReminder {
    std::string id;
    std::string title;
    std::optional<Date> due;
    std::string list; // the task list's name; empty without one
    Rgb color = kCalendarGray;
    friend bool operator==(const CalendarReminder&, const CalendarReminder&) = default;
};

// One occurrence as the calendar service hands it over.
struct RawEvent {
    std::string uid;
    std::optional<std::string> title; // absent: no title at all
    Date start;
    Date end;
    bool allDay = false;
    std::optional<Rgb> color;
    std::optional<std::string> url, location, notes;
};

struct RawReminder {
    std::string uid;
    std::optional<std::string> title;
    std::optional<Date> due;
    std::string list;
    std::optional<Rgb> color;
};

struct CalendarItems {
    // "abc" and 1700000000 give "abc1700000000.0": the shortest decimal of
    // the start seconds that reads back the same, always with a point.
    static std::string occurrenceId(const std::string& uid, Date start);
    // Titles fall back to "Untitled event"; the call link comes from the
    // URL, then the location, then the notes. Sorted by start (stable).
    static std::vector<CalendarEvent> events(const std::vector<RawEvent>& raw);
    // "Untitled reminder"; sorted by due date, undated last (stable).
    static std::vector<CalendarReminder> reminders(const std::vector<RawReminder>& raw);

    // The loaded events that overlap the calendar day of `day` (strictly).
    static std::vector<CalendarEvent> eventsOn(const std::vector<CalendarEvent>& events, Date day,
                                               const Calendar& calendar);
    // The events that overlap [from, to): an event that ends as the span
    // begins, or starts as it ends (an all-day event of the next day), is
    // outside; an instant inside the span counts.
    static std::vector<CalendarEvent> overlapping(const std::vector<CalendarEvent>& events, Date from,
                                                  Date to);
    // The window loaded for the month around `month`: a week before its first
    // day until a week after its last, in calendar days.
    struct Window {
        Date start, end;
    };
    static Window monthWindow(Date month, const Calendar& calendar);
    // Start of a day → the colours of the first three events touching it,
    // at most 45 days per event.
    static std::map<double, std::vector<Rgb>> eventDots(const std::vector<CalendarEvent>& events,
                                                        const Calendar& calendar);
};

// How the Reminders list words and flags due dates.
struct ReminderDue {
    // A due date exactly on a midnight counts as date-only.
    static bool isDateOnly(Date due, const Calendar& calendar);
    // Date-only: overdue from the day after; timed: once the moment passed.
    static bool isOverdue(std::optional<Date> due, Date now, const Calendar& calendar);
    // "Today", "Tomorrow 9:30 AM", "Yesterday", "Mar 18 4:00 PM".
    static std::string text(Date due, Date now, const Calendar& calendar);
    // The distinct list names in order, with their colours; unnamed lists
    // left out.
    static std::vector<std::pair<std::string, Rgb>>
    listLegend(const std::vector<CalendarReminder>& reminders);
};

} // namespace QuorvelKit
