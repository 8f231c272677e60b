/*
 * Turns a voice intent into the answer to show and speak. answer() awaits handle(), which picks
 * one handler by the intent's case, and then fills in the intent and tool the handler left empty.
 * Handlers that have to wait are coroutines and are awaited; the others return their answer
 * directly. detailLine(), notWired() and toolAnswer() build pieces in a common form, while
 * greeting() relies on the environment functions that the constructor makes sure are set.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserCalendar.h"

#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <QStringList>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace Quorvel {

using QuorvelKit::ToolID;
using QuorvelKit::VoiceIntent;
using Case = QuorvelKit::VoiceIntent::Case;

VoiceSkills::VoiceSkills(VoiceSkillStores stores) : VoiceSkills(std::move(stores), Environment{}) {}

VoiceSkills::VoiceSkills(VoiceSkillStores stores, Environment environment)
    : stores_(std::move(stores)), environment_(std::move(environment)) {
    stores_.fillAbsent();
    // greeting() calls both functions without a check, and calling an empty std::function throws,
    // so each gets a default here unless the caller supplied one.
    if (!environment_.fullName) environment_.fullName = [] { return accountFullName(); };
    if (!environment_.calendar) environment_.calendar = [] { return currentCalendar(); };
}

VoiceSkills::~VoiceSkills() = default;

// Looks up the user's passwd entry and keeps the first GECOS field: "First Last,Room 4,555" gives
// "First Last". A failed lookup or a missing entry gives an empty string, which greeting() handles
// by leaving the name out.
QString VoiceSkills::accountFullName() {
    // getpwuid_r puts the entry's strings in this buffer, so it must outlive every use of `found`;
    // the returned QString is a copy.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves `found` null, so
    // both have to be tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    // GECOS holds the full name first, then office and telephone fields.
    return QString::fromUtf8(found->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

// The intent is taken by value, so the coroutine's frame keeps it alive across the await; it is
// still needed afterwards to complete the answer.
QCoro::Task<VoiceAnswer> VoiceSkills::answer(VoiceIntent intent, QString heard) {
    Q_UNUSED(heard);
    VoiceAnswer answer = co_await handle(intent);
    // Only gaps are filled: a handler that set its own tool, as toolAnswer() does, keeps it even
    // when the intent names another.
    if (!answer.intent) answer.intent = intent;
    if (!answer.tool) answer.tool = intent.tool();
    co_return answer;
}

QCoro::Task<VoiceAnswer> VoiceSkills::handle(VoiceIntent intent) {
    switch (intent.type) {
    case Case::revenue:
        co_return co_await revenue(intent.period, intent.compare);
    case Case::aiLimit:
        co_return co_await aiLimit(intent.agent);
    case Case::aiReset:
        co_return co_await aiReset(intent.agent);
    case Case::aiTokens:
        co_return co_await aiTokens(intent.agent, intent.period);
    case Case::agentStatus:
        co_return agentStatus(intent.agent);
    case Case::system:
        co_return co_await system(intent.query);
    case Case::calendarDay:
        co_return co_await calendarDay(intent.day);
    case Case::addReminder:
        co_return co_await addReminder(intent.text, intent.due);
    case Case::addTodo:
        co_return addTodo(intent.text);
    case Case::startFocus:
        co_return startFocus(intent.minutes);
    case Case::startTimer:
        co_return startTimer(intent.seconds);
    case Case::media:
        co_return media(intent.command);
    case Case::weather:
        co_return co_await weather(intent.day, intent.focus);
    case Case::stock:
        co_return co_await stock(intent.symbol);
    case Case::convert:
        co_return convert(intent.amount, intent.from, intent.to);
    case Case::note:
        co_return note(intent.text);
    case Case::clipboardFind:
        // Awaited before the lookup, so that clipboardFind(), which cannot wait itself, runs only
        // once this has completed.
        co_await clipboardLoaded();
        co_return clipboardFind(intent.text);
    case Case::runShortcut:
        co_return co_await runShortcut(intent.text);
    case Case::open:
        co_return open(intent.target);
    case Case::unknown:
        co_return unknown();
    case Case::calendarNext:
        co_return co_await calendarNext();
    case Case::listReminders:
        co_return co_await listReminders();
    case Case::listTodos:
        co_return listTodos();
    case Case::pauseTimer:
        co_return pauseTimer();
    case Case::resumeTimer:
        co_return resumeTimer();
    case Case::stopTimer:
        co_return stopTimer();
    case Case::timerStatus:
        co_return timerStatus();
    case Case::nowPlaying:
        co_return nowPlaying();
    case Case::clipboardLast:
        co_await clipboardLoaded();
        co_return clipboardLast();
    case Case::briefing:
        co_return co_await briefing();
    case Case::greeting:
        co_return greeting();
    case Case::thanks:
        co_return VoiceAnswer(QStringLiteral("Anytime."), {.seconds = 3});
    case Case::help:
        co_return help();
    case Case::stop:
        co_return stop();
    case Case::cancel:
        co_return VoiceAnswer(QStringLiteral("Okay."), {.spoken = QString(), .seconds = 1});
    }
    // Reached only when the type holds a value outside the cases above; without it the coroutine
    // would end with no answer.
    co_return unknown();
}

std::optional<QString> VoiceSkills::detailLine(const std::vector<std::optional<QString>>& parts) {
    QStringList kept;
    for (const auto& part : parts)
        if (part && !part->isEmpty()) kept << *part;
    if (kept.isEmpty()) return std::nullopt;
    const QString joined = kept.join(QStringLiteral(" \u00b7 "));
    // Clipped after joining, so the separators count towards the width too.
    return qs(QuorvelKit::VoiceSkillMath::clip(joined.toStdString(), kDetailWidth));
}

// Names no tool, so answer() takes it from the intent.
VoiceAnswer VoiceSkills::notWired() {
    return VoiceAnswer(QStringLiteral("That's not wired up yet."),
                       {.spoken = QString(), .tone = VoiceTone::warning, .seconds = 8});
}

// The tool is used twice, as the answer's own and as the target of its open chip, so the two
// cannot differ.
VoiceAnswer VoiceSkills::toolAnswer(QuorvelKit::ToolID tool, QString text, std::optional<QString> detail,
                                    VoiceCardContent card, VoiceTone tone, double seconds) {
    return VoiceAnswer(std::move(text), {.tool = tool,
                                         .detail = std::move(detail),
                                         .card = std::move(card),
                                         .chips = {VoiceChip::open(tool)},
                                         .tone = tone,
                                         .seconds = seconds});
}

// MARK: - The answers that need no store

VoiceAnswer VoiceSkills::greeting() {
    // The calendar is fetched on each call, so the hour follows the zone in force now; the time
    // comes from the shared clock.
    const QuorvelKit::Calendar calendar = environment_.calendar();
    const int hour = calendar.components(Clock::shared().now()).hour;
    const QString salutation = qs(QuorvelKit::VoiceSkillMath::greeting(hour));
    // Skipping empty parts means a blank name yields no words, and first() is never called on an
    // empty list. With salutation S, the name "First Last" gives "S, First." and a blank one gives
    // "S."
    const QStringList words = environment_.fullName().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString text = words.isEmpty()
                             ? salutation + QLatin1Char('.')
                             : salutation + QStringLiteral(", ") + words.first() + QLatin1Char('.');
    return VoiceAnswer(
        text,
        {.detail = QStringLiteral("Ask about revenue, AI limits, your day or the weather."), .seconds = 5});
}

VoiceAnswer VoiceSkills::help() {
    // Takes the symbol from the same tool the row carries, so the two always match.
    auto row = [](const char* title, ToolID tool) {
        return VoiceRow(qs(QuorvelKit::symbol(tool)), QString::fromUtf8(title), std::nullopt, std::nullopt,
                        tool);
    };
    return VoiceAnswer(QStringLiteral("Here's what you can ask."),
                       {.detail = QStringLiteral("Hold Ctrl+Alt+Super+Space and speak; let go to send."),
                        .card = VoiceCardContent::rows({
                            row("How much did I make today?", ToolID::sales),
                            row("How's my Claude limit?", ToolID::aiUsage),
                            row("What's next?", ToolID::calendar),
                            row("Start a 25 minute focus", ToolID::timers),
                            row("Remind me to send the deck at 3 pm", ToolID::reminders),
                        }),
                        .seconds = 12});
}

// Serves both the unknown intent and the fallback at the end of handle().
VoiceAnswer VoiceSkills::unknown() {
    return VoiceAnswer(
        QStringLiteral("Sorry, I didn't catch that."),
        {.detail = QStringLiteral("Try \u201cHow much did I make today?\u201d or \u201cWhat's next?\u201d"),
         .chips = {VoiceChip::cancel()},
         .seconds = 6});
}

} // namespace Quorvel
