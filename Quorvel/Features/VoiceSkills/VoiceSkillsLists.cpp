/*
 * Answers what is on the reminders list and the to-do list. Reminders come from a store that has
 * to be asked for fresh data, so that path checks consent, reloads, waits briefly and checks
 * access before remindersAnswer words the result. To-dos are taken straight from their store,
 * sorted and filtered in one go. Both sentences count the full list and name its first entry,
 * while the card stops at a fixed number of rows.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsActions.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Features/Voice/VoiceWait.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Platform/PortedEventStore.h"
#include "Quorvel/Tools/Todos/TodoStore.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"

// What is on the reminders list and the to-do list: how many are open, the
// first of them, and up to five as rows. Neither changes anything.

namespace Quorvel {

using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

// In seconds. It bounds how long a spoken question can hang on a slow reload.
constexpr double kReloadLimit = 1.0;
// Limits the rows only; the counts in the text and detail still cover the whole list.
constexpr std::size_t kListRows = 5;

} // namespace

// The order matters: consent comes before the reload, and access is checked after the wait,
// because only then can an empty list be told apart from a service that did not answer.
QCoro::Task<VoiceAnswer> VoiceSkills::listReminders() {
    PortedEventStore& events = stores().events();
    if (auto consent = VoiceSkillsActions::remindersConsentAnswer(events)) co_return std::move(*consent);
    events.reloadReminders();
    // Only a list published after the reload counts; after the limit the
    // answer goes on with what the store holds.
    auto count = [&events] { return events.reminders().size(); };
    // Every count is accepted, even the same one as before: what matters is that a new list was
    // published, not that its size changed.
    auto any = [](std::size_t) { return true; };
    QCoro::Task<bool> waiting = VoiceWait::until(&events, &PortedEventStore::remindersChanged, count,
                                                 kReloadLimit, any, VoiceWait::Start::nextChange);
    (void)co_await std::move(waiting);
    // A service that did not answer leaves an empty list, which is no clear
    // list.
    if (auto access = VoiceSkillsActions::remindersAccessAnswer(events)) co_return std::move(*access);
    // The list is read again after the wait, so it includes whatever the reload brought in.
    co_return VoiceSkillsActions::remindersAnswer(events.reminders(), Clock::shared().now(),
                                                  environment().calendar());
}

// Kept apart from the waiting and given its time and calendar, so the same input gives the same
// answer. With 7 reminders, 2 of them overdue, it says "7 reminders. First: " and the title, shows
// 5 rows, adds "2 overdue" and takes the warning tone.
VoiceAnswer VoiceSkillsActions::remindersAnswer(const std::vector<PortedEventStore::Reminder>& reminders,
                                                QuorvelKit::Date now, const QuorvelKit::Calendar& calendar) {

    if (reminders.empty())
        return VoiceAnswer(QStringLiteral("Your list is clear."),
                           {.tool = ToolID::reminders, .chips = {VoiceChip::open(ToolID::reminders)}});
    // Reminders without a due date cannot be overdue, and one due at exactly this moment is not
    // counted yet.
    std::int64_t overdue = 0;
    for (const auto& r : reminders)
        if (r.due && *r.due < now) ++overdue;
    // The title gets 36 characters after the short lead and 30 after the longer one, which keeps
    // both sentences near 50 characters.
    const QString text = reminders.size() == 1
                             ? QStringLiteral("One reminder: ") +
                                   qs(Math::clip(reminders.front().title, 36)) + QLatin1Char('.')
                             : QString::number(reminders.size()) + QStringLiteral(" reminders. First: ") +
                                   qs(Math::clip(reminders.front().title, 30)) + QLatin1Char('.');
    std::vector<VoiceRow> rows;
    for (std::size_t i = 0; i < reminders.size() && i < kListRows; ++i) {
        const auto& r = reminders[i];
        std::optional<QString> dueLabel;
        if (r.due) {
            const auto parts = calendar.components(*r.due);
            // A reminder due exactly at midnight reads as a day without a time.
            const bool hasTime = !(parts.hour == 0 && parts.minute == 0);
            dueLabel = VoiceSkillsActions::capitalised(qs(Math::dayText(*r.due, hasTime, now, calendar)));
        }
        // The same test as the overdue count, so symbol and count agree; an overdue reminder past
        // the fifth row is counted but not seen.
        const bool late = r.due && *r.due < now;
        rows.emplace_back(late ? QStringLiteral("exclamationmark.circle") : QStringLiteral("circle"),
                          qs(r.title), VoiceSkills::detailLine({dueLabel, qs(r.list)}), std::nullopt,
                          ToolID::reminders);
    }
    return VoiceAnswer(
        text, {.tool = ToolID::reminders,
               .detail = overdue > 0 ? std::optional(QString::number(overdue) + QStringLiteral(" overdue"))
                                     : std::nullopt,
               .card = VoiceCardContent::rows(std::move(rows)),
               .chips = {VoiceChip::open(ToolID::reminders)},
               .tone = overdue > 0 ? VoiceTone::warning : VoiceTone::neutral,
               .seconds = 10});
}

// Needs no wait and so is no coroutine, unlike listReminders.
VoiceAnswer VoiceSkills::listTodos() {
    TodoStore& todos = stores().todos();
    // A copy, because listOrder rearranges the vector in place and the store's own list must keep
    // its order.
    std::vector<QuorvelKit::TodoItem> sorted = todos.items();
    QuorvelKit::TodoItem::listOrder(sorted);
    std::vector<QuorvelKit::TodoItem> open;
    // Filtering after the sort keeps the order, so the front of the open list is the top to-do
    // named in the sentence.
    for (const auto& item : sorted)
        if (!item.done) open.push_back(item);
    const int done = todos.doneCount();
    // Left out at zero, so "0 done" is not shown. It also goes with the empty answer: "No open
    // to-dos." can carry "3 done".
    const std::optional<QString> detail =
        done >= 1 ? std::optional(QString::number(done) + QStringLiteral(" done")) : std::nullopt;
    if (open.empty())
        return VoiceAnswer(
            QStringLiteral("No open to-dos."),
            {.tool = ToolID::todos, .detail = detail, .chips = {VoiceChip::open(ToolID::todos)}});
    const QString text = open.size() == 1 ? QStringLiteral("One to-do: ") +
                                                qs(Math::clip(open.front().title, 40)) + QLatin1Char('.')
                                          : QString::number(open.size()) + QStringLiteral(" to-dos. Top: ") +
                                                qs(Math::clip(open.front().title, 34)) + QLatin1Char('.');
    std::vector<VoiceRow> rows;
    // Rows hold the full title, while the sentence clips it.
    for (std::size_t i = 0; i < open.size() && i < kListRows; ++i)
        rows.emplace_back(open[i].starred ? QStringLiteral("star.fill") : QStringLiteral("circle"),
                          qs(open[i].title), std::nullopt, std::nullopt, ToolID::todos);
    return VoiceAnswer(text, {.tool = ToolID::todos,
                              .detail = detail,
                              .card = VoiceCardContent::rows(std::move(rows)),
                              .chips = {VoiceChip::open(ToolID::todos)},
                              .seconds = 10});
}

} // namespace Quorvel
