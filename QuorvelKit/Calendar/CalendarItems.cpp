/*
 * Turns the calendar service's raw events and reminders into sorted display items, then answers
 * day, span, month and due-date questions about them. No state is kept between calls: events()
 * builds the list that eventsOn(), overlapping() and eventDots() take as an argument. The two
 * filters keep the order they are given, so a start-sorted list stays sorted.
 */
#include "QuorvelKit/Calendar/CalendarItems.h"
#include "QuorvelKit/Calendar/MeetingLink.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace QuorvelKit {

std::string CalendarItems::occurrenceId(const std::string& uid, Date start) {
    char buf[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    // Fixed notation can need over 300 characters for a huge value, which the buffer holds.
    const auto r = std::to_chars(buf, buf + sizeof buf, start.unixSeconds, std::chars_format::fixed);
    const std::string_view number(buf, r.ec == std::errc() ? size_t(r.ptr - buf) : 0);
    std::string out = uid;
    out.append(number);
    if (number.find('.') == std::string_view::npos) out.append(".0");
    return out;
}

std::vector<CalendarEvent> CalendarItems::events(const std::vector<RawEvent>& raw) {
    std::vector<CalendarEvent> out;
    out.reserve(raw.size());
    for (const auto& r : raw) {
        CalendarEvent e;
        e.id = occurrenceId(r.uid, r.start);
        e.title = r.title ? *r.title : "Untitled event";
        e.start = r.start;
        e.end = r.end;
        e.allDay = r.allDay;
        e.color = r.color.value_or(kCalendarGray);
        e.link = MeetingLink::find({r.url, r.location, r.notes});
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return out;
}

std::vector<CalendarReminder> CalendarItems::reminders(const std::vector<RawReminder>& raw) {
    std::vector<CalendarReminder> out;
    out.reserve(raw.size());
    for (const auto& r : raw)
        out.push_back({r.uid, r.title ? *r.title : "Untitled reminder", r.due, r.list,
                       r.color.value_or(kCalendarGray)});
    // Two undated reminders compare as equal because the first test returns false; returning true
    // there would break the strict weak ordering that std::stable_sort requires.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (!a.due) return false;
        if (!b.due) return true;
        return *a.due < *b.due;
    });
    return out;
}

std::vector<CalendarEvent> CalendarItems::eventsOn(const std::vector<CalendarEvent>& events, Date day,
                                                   const Calendar& calendar) {
    const Date start = calendar.startOfDay(day);
    const Date next = calendar.startOfDay(calendar.addingDays(start, 1));
    std::vector<CalendarEvent> out;
    // An event from 22:00 to 01:00 is listed on both days, while one ending at midnight is not
    // listed on the day that begins then.
    for (const auto& e : events)
        if (e.start < next && e.end > start) out.push_back(e);
    return out;
}

std::vector<CalendarEvent> CalendarItems::overlapping(const std::vector<CalendarEvent>& events, Date from,
                                                      Date to) {
    std::vector<CalendarEvent> out;
    for (const auto& e : events) {
        // An end equal to or before the start counts as an instant. One lying exactly on `from`
        // fails e.end > from, so the second test lets it in.
        const bool instant = !(e.end > e.start);
        if (e.start < to && (e.end > from || (instant && !(e.start < from)))) out.push_back(e);
    }
    return out;
}

CalendarItems::Window CalendarItems::monthWindow(Date month, const Calendar& calendar) {
    // MonthGrid::cells shows at most six days of a neighbouring month on either side, so seven
    // spare days cover the whole grid. For March in a common year the window runs from 22 February
    // to 8 April.
    const Date first = calendar.startOfMonth(month);
    const Date next = calendar.startOfMonth(calendar.addingMonths(first, 1));
    return {calendar.addingDays(first, -7), calendar.addingDays(next, 7)};
}

std::map<double, std::vector<Rgb>> CalendarItems::eventDots(const std::vector<CalendarEvent>& events,
                                                            const Calendar& calendar) {
    std::map<double, std::vector<Rgb>> dots;
    for (const auto& e : events) {
        Date day = calendar.startOfDay(e.start);
        for (int i = 0; i < 45 && day < e.end; ++i) {
            // The key is the day's start in seconds, so look it up with the same calendar's
            // startOfDay. The order of `events` decides which three colours a full day shows.
            auto& list = dots[day.unixSeconds];
            if (list.size() < 3) list.push_back(e.color);
            const Date next = calendar.startOfDay(calendar.addingDays(day, 1));
            if (!(next > day)) break;
            day = next;
        }
    }
    // A zero-length event at midnight touches no day: drop empty entries.
    std::erase_if(dots, [](const auto& kv) { return kv.second.empty(); });
    return dots;
}

bool ReminderDue::isDateOnly(Date due, const Calendar& calendar) {
    const auto c = calendar.components(due);
    return c.hour == 0 && c.minute == 0;
}

bool ReminderDue::isOverdue(std::optional<Date> due, Date now, const Calendar& calendar) {
    if (!due) return false;
    // A date-only reminder due today lies at 00:00, already before `now`; comparing with the start
    // of today keeps it from being overdue until tomorrow.
    if (isDateOnly(*due, calendar)) return *due < calendar.startOfDay(now);
    return *due < now;
}

std::string ReminderDue::text(Date due, Date now, const Calendar& calendar) {
    std::string time;
    if (!isDateOnly(due, calendar)) {
        time.push_back(' ');
        time.append(calendar.formatShortTime(due));
    }
    const int days = calendar.daysBetween(now, due);
    std::string day;
    if (days == 0)
        day = "Today";
    else if (days == 1)
        day = "Tomorrow";
    else if (days == -1)
        day = "Yesterday";
    else
        day = calendar.format(due, "MMMd");
    day.append(time);
    return day;
}

std::vector<std::pair<std::string, Rgb>>
ReminderDue::listLegend(const std::vector<CalendarReminder>& reminders) {
    std::vector<std::pair<std::string, Rgb>> out;
    std::set<std::string> seen;
    // insert().second is true only for a name's first appearance, so the first reminder of a list
    // sets its colour.
    for (const auto& r : reminders)
        if (!r.list.empty() && seen.insert(r.list).second) out.emplace_back(r.list, r.color);
    return out;
}

} // namespace QuorvelKit
