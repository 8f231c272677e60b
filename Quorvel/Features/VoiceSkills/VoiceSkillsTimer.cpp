/*
 * Answers spoken requests to start, pause, resume, stop or ask about a timer, a focus session or
 * the stopwatch. Each skill looks in the TimersStore for a running or paused mode, acts on it and
 * puts the result into a sentence, often with a card. Two helpers build the answers: changed()
 * after the store was altered, unchanged() when it was only read. A skill that alters the store
 * prepares the undo first, because the undo has to hold the state from before the change.
 */
#include "Quorvel/Features/VoiceSkills/VoiceSkills.h"
#include "Quorvel/Foundation/QtText.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsActions.h"
#include "Quorvel/Features/VoiceSkills/VoiceSkillsStores.h"

#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Timers/TimersStore.h"

#include "QuorvelKit/Timers/CountdownClock.h"
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include <algorithm>

// The skills of timers and focus. Every answer that changes the timers
// carries an undo that writes back the whole state taken before the change,
// so undo also brings back the mode that was selected.

namespace Quorvel {

using Mode = TimersStore::Mode;
using QuorvelKit::HomeWidget;
using QuorvelKit::ToolID;
namespace Math = QuorvelKit::VoiceSkillMath;

namespace {

using VoiceSkillsActions::capitalised;

// The word depends on the store's phase at the moment of the call: a pomodoro is "focus" in its
// focus phase and "break" otherwise. Call this before anything that can change the phase if the
// old name is wanted.
QString timerName(const TimersStore& store, Mode mode) {
    switch (mode) {
    case Mode::pomodoro:
        return store.phase() == TimersStore::Phase::focus ? QStringLiteral("focus") : QStringLiteral("break");
    case Mode::countdown:
        return QStringLiteral("timer");
    case Mode::stopwatch:
        return QStringLiteral("stopwatch");
    }
    return QStringLiteral("timer");
}

QString remaining(double seconds) {
    return qs(Math::remainingWords(seconds));
}
QString clockText(double seconds) {
    return qs(QuorvelKit::CountdownClock::text(seconds));
}

// The snapshot is taken when this is called, not when the undo runs, so call it before touching
// the store. The store itself is held by reference and must outlive the returned function.
std::function<void()> restoring(TimersStore& store) {
    return [&store, snapshot = store.snapshot()] { store.restore(snapshot); };
}

// Sets tool, chips, tone, undone text and duration itself, overwriting whatever the caller put
// there; detail, card and undo pass through as given. The undo chip is added without looking at
// the undo, so callers have to supply one.
VoiceAnswer changed(QString text, VoiceAnswer::Fields fields, TimersStore& store, QString undone) {
    fields.tool = ToolID::timers;
    fields.chips = {VoiceChip::undo(), VoiceChip::open(ToolID::timers)};
    fields.tone = VoiceTone::good;
    fields.undoneText = std::move(undone);
    fields.seconds = 6;
    Q_UNUSED(store);
    return VoiceAnswer(std::move(text), std::move(fields));
}

// Answer for a request that left the store alone: neutral tone and no undo, since there is nothing
// to put back.
VoiceAnswer unchanged(QString text, double seconds = 6, std::optional<QString> detail = std::nullopt,
                      VoiceCardContent card = {}) {
    return VoiceSkills::toolAnswer(ToolID::timers, std::move(text), std::move(detail), std::move(card),
                                   VoiceTone::neutral, seconds);
}

} // namespace

QString VoiceSkillsActions::capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

VoiceAnswer VoiceSkills::startFocus(std::optional<std::int64_t> minutes) {
    TimersStore& store = stores().timers();
    auto undo = restoring(store);
    // Has to be read before startFocus() puts a new session in place; afterwards the old one could
    // not be told from the new.
    const bool replaced = store.pomodoro().isRunning();
    // Clamped while still 64 bits wide, so a huge number can't wrap in the cast to int: 5000000000
    // becomes 600 and 0 becomes 1. With no length given the session is 25 minutes.
    const int m = minutes ? int(std::clamp<std::int64_t>(*minutes, 1, 600)) : 25;
    store.startFocus(m);
    const QuorvelKit::Date end = Clock::shared().now().adding(m * 60.0);
    const QString endsAt = QStringLiteral("Ends at ") + qs(environment().calendar().formatShortTime(end));
    return changed(QStringLiteral("Focus started: ") + qs(Math::plural(m, "minute")) + QLatin1Char('.'),
                   {.detail = detailLine({endsAt, replaced ? std::optional<QString>(
                                                                 QStringLiteral("Replaced the running focus"))
                                                           : std::nullopt}),
                    .card = VoiceCardContent::widget(HomeWidget::timer),
                    .undo = std::move(undo)},
                   store, QStringLiteral("Focus cancelled."));
}

VoiceAnswer VoiceSkills::startTimer(std::int64_t seconds) {
    TimersStore& store = stores().timers();
    auto undo = restoring(store);
    // At least one second and at most ten hours: 40000 becomes 36000, and 0 or a negative number
    // becomes 1. The store, the end time and the sentence all use the clamped value.
    const int s = int(std::clamp<std::int64_t>(seconds, 1, 36000));
    store.startCountdown(s);
    const QuorvelKit::Date end = Clock::shared().now().adding(s);
    return changed(QStringLiteral("Timer set for ") + remaining(s) + QLatin1Char('.'),
                   {.detail = QStringLiteral("Ends at ") + qs(environment().calendar().formatShortTime(end)),
                    .card = VoiceCardContent::widget(HomeWidget::timer),
                    .undo = std::move(undo)},
                   store, QStringLiteral("Timer cancelled."));
}

VoiceAnswer VoiceSkills::pauseTimer() {
    TimersStore& store = stores().timers();
    const auto mode = store.runningMode();
    // With nothing running, the paused mode is looked up just to choose the wording, so asking
    // twice to pause changes nothing the second time.
    if (!mode) {
        const auto paused = store.pausedMode();
        return unchanged(paused ? QStringLiteral("Your ") + timerName(store, *paused) +
                                      QStringLiteral(" is already paused.")
                                : QStringLiteral("No timer is running."));
    }
    auto undo = restoring(store);
    store.pause(*mode);
    // For a stopwatch this is the time it has reached, for the other modes the time left, which is
    // why the sentences below differ.
    const double left = store.remaining(*mode, Clock::shared().now());
    const QString text = *mode == Mode::stopwatch
                             ? QStringLiteral("Stopwatch paused at ") + remaining(left) + QLatin1Char('.')
                             : capitalised(timerName(store, *mode)) + QStringLiteral(" paused, ") +
                                   remaining(left) + QStringLiteral(" left.");
    return changed(
        text,
        {.card = VoiceCardContent::stat(clockText(left), QStringLiteral("Paused")), .undo = std::move(undo)},
        store, QStringLiteral("Running again."));
}

VoiceAnswer VoiceSkills::resumeTimer() {
    TimersStore& store = stores().timers();
    // Looks for a paused mode first, the reverse of pauseTimer(); a running mode matters only for
    // the wording when nothing is paused.
    const auto mode = store.pausedMode();
    if (!mode) {
        const auto running = store.runningMode();
        return unchanged(running ? QStringLiteral("Your ") + timerName(store, *running) +
                                       QStringLiteral(" is already running.")
                                 : QStringLiteral("No paused timer."));
    }
    auto undo = restoring(store);
    store.resume(*mode);
    const double left = store.remaining(*mode, Clock::shared().now());
    if (*mode == Mode::stopwatch)
        return changed(QStringLiteral("Stopwatch running again."),
                       {.card = VoiceCardContent::stat(clockText(left), QStringLiteral("Stopwatch")),
                        .undo = std::move(undo)},
                       store, QStringLiteral("Paused again."));
    return changed(capitalised(timerName(store, *mode)) + QStringLiteral(" resumed, ") + remaining(left) +
                       QStringLiteral(" left."),
                   {.card = VoiceCardContent::widget(HomeWidget::timer), .undo = std::move(undo)}, store,
                   QStringLiteral("Paused again."));
}

VoiceAnswer VoiceSkills::stopTimer() {
    TimersStore& store = stores().timers();
    auto mode = store.runningMode();
    // A running mode wins over a paused one, which is stopped only when nothing runs.
    if (!mode) mode = store.pausedMode();
    if (!mode) return unchanged(QStringLiteral("No timer is running."));
    return VoiceSkillsActions::stopMode(store, *mode);
}

// Stops the mode the caller picked without checking that it is running or paused; stopTimer()
// makes that choice beforehand.
VoiceAnswer VoiceSkillsActions::stopMode(TimersStore& store, TimersStore::Mode mode) {
    auto undo = restoring(store);
    // Both read before the reset: a reset pomodoro goes back to focus, and a
    // stopped break is still called a break.
    const double elapsed = store.stopwatchElapsed(Clock::shared().now());
    const QString name = timerName(store, mode);
    store.reset(mode);
    const QString text = mode == Mode::stopwatch
                             ? QStringLiteral("Stopwatch stopped at ") + remaining(elapsed) + QLatin1Char('.')
                             : capitalised(name) + QStringLiteral(" stopped.");
    return changed(text, {.undo = std::move(undo)}, store, QStringLiteral("Timer back on."));
}

VoiceAnswer VoiceSkills::timerStatus() {
    TimersStore& store = stores().timers();
    // Read once, so the time left and the end time below refer to the same instant.
    const QuorvelKit::Date now = Clock::shared().now();
    if (const auto running = store.runningMode()) {
        const double x = store.remaining(*running, now);
        if (*running == Mode::stopwatch)
            return unchanged(QStringLiteral("Stopwatch at ") + remaining(x) + QLatin1Char('.'), 8,
                             std::nullopt, VoiceCardContent::stat(clockText(x), QStringLiteral("Stopwatch")));
        // Only this branch gives an end time, now plus the time left: 90 seconds left ends a
        // minute and a half from now. A stopwatch has no end, and a paused timer's end keeps
        // moving while it stays paused.
        return unchanged(
            capitalised(remaining(x)) + QStringLiteral(" left on your ") + timerName(store, *running) +
                QLatin1Char('.'),
            8, QStringLiteral("Ends at ") + qs(environment().calendar().formatShortTime(now.adding(x))),
            VoiceCardContent::widget(HomeWidget::timer));
    }
    if (const auto paused = store.pausedMode()) {
        const double x = store.remaining(*paused, now);
        const QString text = *paused == Mode::stopwatch
                                 ? QStringLiteral("Stopwatch paused at ") + remaining(x) + QLatin1Char('.')
                                 : QStringLiteral("Your ") + timerName(store, *paused) +
                                       QStringLiteral(" is paused, ") + remaining(x) +
                                       QStringLiteral(" left.");
        return unchanged(text, 8, std::nullopt,
                         VoiceCardContent::stat(clockText(x), QStringLiteral("Paused")));
    }
    return unchanged(QStringLiteral("No timer is running."), 6,
                     QStringLiteral("Say \u201cstart a 25 minute focus\u201d."));
}

} // namespace Quorvel
