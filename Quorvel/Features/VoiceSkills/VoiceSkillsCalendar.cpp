/*
 * Answers questions about the next event and about a whole day. calendarNext and calendarDay take
 * the same path: check consent, read a span through readSpan, check access again, then hand the
 * result and the time taken before the read to nextAnswer or dayAnswer, which choose the wording
 * without touching the store. An empty optional means different things along the way: from an
 * access check it means go on, from a read it means the calendar did not answer in time.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsActions.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/PortedEventStore.h"

#include "QuorvelKit/Calendar/MonthGrid.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <cmath>

// What is on now, what comes next and what a day holds, from the desktop's
// calendar store; and the answers every calendar or reminder skill gives
// when the user has not allowed access.

namespace Quorvel {

using Access = PortedEventStore::Access;
using Upcoming = PortedEventStore::Upcoming;
using QuorvelKit::Date;
using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

QString clip26(const std::string& text) {
    return qs(Math::clip(text, 26));
}

// A fresh read of the calendar may take this long before the answer says
// the calendar is still loading.
constexpr double kReadLimit = 3.0;
// 7 × 24 × 3600 seconds: the span behind "this week" and "the next 7 days" in the answers.
constexpr double kWeek = 604800;

// Three outcomes must stay apart: none when kReadLimit passes first, an empty list when the store
// reported nothing or is gone, and otherwise the events. The answer builders turn none into the
// still-loading answer.
QCoro::Task<std::optional<std::vector<Upcoming>>> readSpan(PortedEventStore& events, Date from, Date to) {
    // The store may be destroyed before the operation runs; a QPointer turns null then, where a
    // plain reference would dangle.
    QPointer<PortedEventStore> store(&events);
    // Named, not a temporary of the co_await expression: nothing that lives
    // across the suspension may be a temporary.
    std::function<QCoro::Task<std::vector<Upcoming>>()> operation =
        [store, from, to]() -> QCoro::Task<std::vector<Upcoming>> {
        if (!store) {
            std::vector<Upcoming> none;
            co_return none;
        }
        // The result is held in this coroutine's frame. The captures are read only before the
        // co_await, since they live in the lambda object, which may be gone once the store
        // answers.
        CallbackResult<std::vector<Upcoming>> done;
        store->upcoming(from, to, done.deliver());
        co_return co_await done;
    };
    QCoro::Task<std::optional<std::vector<Upcoming>>> waiting =
        VoiceWait::result<std::vector<Upcoming>>(kReadLimit, std::move(operation));
    std::optional<std::vector<Upcoming>> read = co_await std::move(waiting);
    co_return read;
}

VoiceAnswer calendarAnswer(QString text, VoiceAnswer::Fields fields) {
    fields.tool = ToolID::calendar;
    if (fields.chips.empty()) fields.chips = {VoiceChip::open(ToolID::calendar)};
    return VoiceAnswer(std::move(text), std::move(fields));
}

VoiceAnswer stillLoading() {
    return calendarAnswer(QStringLiteral("Your calendar is still loading."),
                          {.detail = QStringLiteral("Ask again in a moment.")});
}

// Only a strictly valid http or https address counts as a call link. An event with, say, a tel:
// link gets no Join chip and keeps the calendar icon.
std::optional<QUrl> callUrl(const Upcoming& item) {
    if (!item.link) return std::nullopt;
    const QUrl url(qs(*item.link), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url;
}

std::vector<VoiceChip> joinChips(const Upcoming& item) {
    if (const auto url = callUrl(item))
        return {VoiceChip::link(QStringLiteral("Join"), *url), VoiceChip::open(ToolID::calendar)};
    return {VoiceChip::open(ToolID::calendar)};
}

VoiceRow eventRow(const Upcoming& item, Date now, const QuorvelKit::Calendar& calendar) {
    const auto& e = item.event;
    // The day is named only when the event starts on another day than now, so something that began
    // yesterday and is still running is labelled too.
    std::optional<QString> day;
    if (!calendar.isSameDay(e.start, now))
        day = VoiceSkillsActions::capitalised(qs(Math::dayText(e.start, false, now, calendar)));
    const QString range = qs(QuorvelKit::EventTime::describe(e.start, e.end, e.allDay, now, calendar));
    return VoiceRow(callUrl(item) ? QStringLiteral("video.fill")
                                  : qs(std::string(QuorvelKit::symbol(ToolID::calendar))),
                    qs(e.title), VoiceSkills::detailLine({day, range}), std::nullopt, ToolID::calendar);
}

// None means access is granted and the caller may go on; otherwise the result is a finished
// warning for the matching tool.
std::optional<VoiceAnswer> accessAnswer(Access access, bool reminders) {
    const ToolID tool = reminders ? ToolID::reminders : ToolID::calendar;
    auto answer = [tool](QString text, QString detail) {
        return VoiceSkills::toolAnswer(tool, std::move(text), std::move(detail), VoiceCardContent::none(),
                                       VoiceTone::warning, 6);
    };
    switch (access) {
    case Access::granted:
        return std::nullopt;
    case Access::notAsked:
        return reminders ? answer(QStringLiteral("Halvo needs access to Reminders."),
                                  QStringLiteral("Open Reminders and tap Allow access, then ask again."))
                         : answer(QStringLiteral("Calendar access is off."),
                                  QStringLiteral("Open Calendar and tap Allow access, then ask again."));
    case Access::denied:
        return answer(reminders ? QStringLiteral("Reminders access is off.")
                                : QStringLiteral("Calendar access is off."),
                      QStringLiteral("Turn it on in system settings."));
    case Access::unavailable:
        return answer(reminders ? QStringLiteral("Reminders aren't available.")
                                : QStringLiteral("Your calendar isn't available."),
                      QStringLiteral("No calendar service is running."));
    }
    // Reached only by a value outside the cases above; the caller then goes on as if access were
    // granted.
    return std::nullopt;
}

} // namespace

// Refreshes first so that a permission changed since the last question is noticed.
std::optional<VoiceAnswer> VoiceSkillsActions::remindersAccessAnswer(PortedEventStore& events) {
    events.refreshAccess();
    return accessAnswer(events.remindersAccess(), true);
}

std::optional<VoiceAnswer> VoiceSkillsActions::calendarAccessAnswer(PortedEventStore& events) {
    events.refreshAccess();
    return accessAnswer(events.calendarAccess(), false);
}

std::optional<VoiceAnswer> VoiceSkillsActions::remindersConsentAnswer(PortedEventStore& events) {
    events.refreshAccess();
    if (events.remindersAccess() == Access::unavailable) return std::nullopt;
    return accessAnswer(events.remindersAccess(), true);
}

// Asked before a read. An unavailable service is let through here, so the read is still attempted;
// calendarAccessAnswer reports it afterwards if nothing has changed.
std::optional<VoiceAnswer> VoiceSkillsActions::calendarConsentAnswer(PortedEventStore& events) {
    events.refreshAccess();
    if (events.calendarAccess() == Access::unavailable) return std::nullopt;
    return accessAnswer(events.calendarAccess(), false);
}

QCoro::Task<VoiceAnswer> VoiceSkills::calendarNext() {
    PortedEventStore& events = stores().events();
    if (auto consent = VoiceSkillsActions::calendarConsentAnswer(events)) co_return std::move(*consent);
    const QuorvelKit::Calendar calendar = environment().calendar();
    // Taken once: the same moment starts the span and later sorts events into current and next,
    // even if the read takes its full three seconds.
    const Date now = Clock::shared().now();
    const auto read = co_await readSpan(events, now, now.adding(kWeek));
    // An empty week from a service that did not answer is no empty week.
    if (auto access = VoiceSkillsActions::calendarAccessAnswer(events)) co_return std::move(*access);
    co_return VoiceSkillsActions::nextAnswer(read, now, calendar);
}

VoiceAnswer VoiceSkillsActions::nextAnswer(const std::optional<std::vector<PortedEventStore::Upcoming>>& read,
                                           Date now, const QuorvelKit::Calendar& calendar) {
    if (!read) return stillLoading();
    // Without this filter an all-day event, which covers the present moment, would be taken as the
    // current one.
    std::vector<Upcoming> kept;
    for (const auto& item : *read)
        if (!item.event.allDay) kept.push_back(item);

    // Both take the first match, so the list is expected in order of start. At 10:00 an event from
    // 9:00 to 10:00 is neither, one from 10:00 to 11:00 is current and one at 11:00 is next. The
    // pointers lead into kept, which must not change from here on.
    const Upcoming* current = nullptr;
    const Upcoming* next = nullptr;
    for (const auto& item : kept) {
        if (!current && item.event.start <= now && item.event.end > now) current = &item;
        if (!next && item.event.start > now) next = &item;
    }
    auto time = [&](Date d) { return qs(calendar.formatShortTime(d)); };
    if (!next) {
        if (!current) return calendarAnswer(QStringLiteral("Nothing on your calendar this week."), {});
        return calendarAnswer(QStringLiteral("Now: ") + clip26(current->event.title) +
                                  QStringLiteral(", until ") + time(current->event.end) + QLatin1Char('.'),
                              {.detail = QStringLiteral("Nothing after it in the next 7 days."),
                               .card = VoiceCardContent::rows({eventRow(*current, now, calendar)}),
                               .chips = joinChips(*current),
                               .seconds = 8});
    }
    // Cut to whole minutes: 59 s gives 0 and reads "starting now", 90 s gives 1, 3599 s gives 59,
    // and 3600 s gives 60, which switches to day words. It can't be negative, because next starts
    // after now.
    const double minutes = std::trunc((next->event.start.unixSeconds - now.unixSeconds) / 60.0);
    QString when;
    if (minutes > 59)
        when = qs(Math::dayText(next->event.start, true, now, calendar));
    else if (minutes < 1)
        when = QStringLiteral("starting now");
    else
        when = QStringLiteral("in ") + qs(Math::plural(std::int64_t(minutes), "minute"));

    // A running event has priority here. Otherwise the clock time is added only when the wording
    // above is relative; from an hour on, the day words are asked for with the time included.
    std::optional<QString> detail;
    if (current)
        detail = QStringLiteral("Now: ") + clip26(current->event.title) + QStringLiteral(" until ") +
                 time(current->event.end);
    else if (minutes <= 59)
        detail = QStringLiteral("At ") + time(next->event.start);

    std::vector<VoiceRow> rows;
    if (current) rows.push_back(eventRow(*current, now, calendar));
    // Keeps the card to four rows at most, with or without a running event.
    const std::size_t later = current ? 3 : 4;
    std::size_t taken = 0;
    for (const auto& item : kept) {
        if (taken == later) break;
        if (item.event.start > now) {
            rows.push_back(eventRow(item, now, calendar));
            ++taken;
        }
    }
    // The Join chip belongs to the next event, even while another is running. The warning tone
    // starts below ten whole minutes: 9 min 59 s gets it, 10 min does not.
    return calendarAnswer(QStringLiteral("Next: ") + clip26(next->event.title) + QLatin1Char(' ') + when +
                              QLatin1Char('.'),
                          {.detail = detail,
                           .card = VoiceCardContent::rows(std::move(rows)),
                           .chips = joinChips(*next),
                           .tone = minutes < 10 ? VoiceTone::warning : VoiceTone::neutral,
                           .seconds = 8});
}

QCoro::Task<VoiceAnswer> VoiceSkills::calendarDay(QuorvelKit::VoiceDay day) {
    PortedEventStore& events = stores().events();
    if (auto consent = VoiceSkillsActions::calendarConsentAnswer(events)) co_return std::move(*consent);
    const QuorvelKit::Calendar calendar = environment().calendar();
    const Date now = Clock::shared().now();
    const bool tomorrow = day == QuorvelKit::VoiceDay::tomorrow;
    const Date base = tomorrow ? calendar.addingDays(now, 1) : now;
    // The span is the whole day even for today: dayAnswer needs the events already over to tell
    // "No more events today" from an empty day.
    const Date start = calendar.startOfDay(base);
    const Date end = calendar.addingDays(start, 1);
    const auto read = co_await readSpan(events, start, end);
    if (auto access = VoiceSkillsActions::calendarAccessAnswer(events)) co_return std::move(*access);
    co_return VoiceSkillsActions::dayAnswer(read, tomorrow, now, calendar);
}

VoiceAnswer VoiceSkillsActions::dayAnswer(const std::optional<std::vector<PortedEventStore::Upcoming>>& read,
                                          bool tomorrow, Date now, const QuorvelKit::Calendar& calendar) {
    if (!read) return stillLoading();
    const std::vector<Upcoming>& all = *read;
    std::vector<Upcoming> list;
    // Today keeps what has not ended, including a running event; tomorrow keeps everything.
    for (const auto& item : all)
        if (tomorrow || item.event.end > now) list.push_back(item);
    const QString dayWord = tomorrow ? QStringLiteral("tomorrow") : QStringLiteral("today");

    if (list.empty()) {
        // The full list still holds the finished events: with three of them over and none left,
        // the detail counts 3 earlier today.
        if (!tomorrow && !all.empty())
            return calendarAnswer(QStringLiteral("No more events today."),
                                  {.detail = qs(Math::plural(std::int64_t(all.size()), "event")) +
                                             QStringLiteral(" earlier today")});
        return calendarAnswer(QStringLiteral("Nothing on your calendar ") + dayWord + QLatin1Char('.'), {});
    }
    // Starts with the first entry, which exists because the list isn't empty, and moves to the
    // first timed event if there is one. An all-day event is therefore named only on a day without
    // timed ones.
    const Upcoming* pick = &list.front();
    for (const auto& item : list)
        if (!item.event.allDay) {
            pick = &item;
            break;
        }
    const QString when = pick->event.allDay
                             ? QStringLiteral("(all day)")
                             : QStringLiteral("at ") + qs(calendar.formatShortTime(pick->event.start));
    const QString title = clip26(pick->event.title);
    // Counts all-day events as well, though a timed one is named as first.
    const QString n = QString::number(list.size());
    QString text;
    if (tomorrow)
        text = list.size() == 1 ? QStringLiteral("One event tomorrow: ") + title + QLatin1Char(' ') + when +
                                      QLatin1Char('.')
                                : n + QStringLiteral(" events tomorrow, first ") + title + QLatin1Char(' ') +
                                      when + QLatin1Char('.');
    else
        text = list.size() == 1
                   ? QStringLiteral("One more today: ") + title + QLatin1Char(' ') + when + QLatin1Char('.')
                   : n + QStringLiteral(" more events today, first ") + title + QLatin1Char(' ') + when +
                         QLatin1Char('.');
    QStringList allDay;
    for (const auto& item : list)
        if (item.event.allDay) allDay << clip26(item.event.title);
    std::vector<VoiceRow> rows;
    // The card stops at five rows while the sentence gives the full number: with eight events it
    // says 8 and shows 5.
    for (std::size_t i = 0; i < list.size() && i < 5; ++i)
        rows.push_back(eventRow(list[i], now, calendar));
    return calendarAnswer(
        text, {.detail = allDay.isEmpty()
                             ? std::nullopt
                             : std::optional(QStringLiteral("All day: ") + allDay.join(QStringLiteral(", "))),
               .card = VoiceCardContent::rows(std::move(rows)),
               .chips = joinChips(*pick),
               .seconds = 10});
}

} // namespace Quorvel
