/*
 * Keeps three timers side by side. Calls that start or stop one alter its clock, emit changed()
 * and then call syncTicker(), which derives the nearest deadline, publishes it to the live status
 * and starts or stops the repeating tick. tick() compares the deadlines with the current time and
 * ends what is due. The stopwatch has no deadline, so it is kept as a start time plus the seconds
 * of its earlier runs.
 */
#include "Quorvel/Tools/Timers/TimersStore.h"
#include "Quorvel/Platform/ThemeSound.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::CountdownClock;
using QuorvelKit::Date;

TimersStore::TimersStore(LiveStatus& live, QObject* parent) : QObject(parent), live_(live) {}

TimersStore::~TimersStore() {
    if (ticker_) ticker_->cancel();
}

QString TimersStore::modeName(Mode mode) {
    switch (mode) {
    case Mode::pomodoro:
        return QStringLiteral("pomodoro");
    case Mode::countdown:
        return QStringLiteral("countdown");
    case Mode::stopwatch:
        return QStringLiteral("stopwatch");
    }
    return {};
}

void TimersStore::setMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    Q_EMIT changed();
}

void TimersStore::toggle() {
    const Date t = now();
    switch (mode_) {
    case Mode::pomodoro:
        if (pomodoro_.isRunning())
            pomodoro_.pause(t);
        else
            pomodoro_.start(t);
        break;
    case Mode::countdown:
        if (countdown_.isRunning()) {
            countdown_.pause(t);
        } else {
            // A paused countdown is started as it stands, so its remaining time is kept; otherwise
            // it is first set to the chosen minutes, 10 of them giving 600 seconds.
            if (!countdown_.isPaused()) countdown_.reset(countdownMinutes_ * 60.0);
            countdown_.start(t);
        }
        break;
    case Mode::stopwatch:
        if (!stopwatchStart_) {
            stopwatchStart_ = t;
        } else {
            // Pausing folds the current run into the sum: after 40 seconds, a pause and 5 more,
            // the sum is 45. The empty start is what marks the stopwatch as not running.
            stopwatchAccum_ += t.secondsSince(*stopwatchStart_);
            stopwatchStart_.reset();
        }
        break;
    }
    Q_EMIT changed();
    syncTicker();
}

void TimersStore::reset() {
    reset(mode_);
}

void TimersStore::reset(Mode mode) {
    switch (mode) {
    case Mode::pomodoro:
        phase_ = Phase::focus;
        pomodoro_.reset(kFocusLength);
        break;
    case Mode::countdown:
        countdown_.reset(countdownMinutes_ * 60.0);
        break;
    case Mode::stopwatch:
        stopwatchStart_.reset();
        stopwatchAccum_ = 0;
        break;
    }
    Q_EMIT changed();
    syncTicker();
}

void TimersStore::setCountdownMinutes(int minutes) {
    countdownMinutes_ = std::clamp(minutes, 1, 600);
    // A running countdown keeps its length and takes the new minutes at its next reset. A paused
    // one is reset at once, which drops its remaining time.
    if (!countdown_.isRunning()) countdown_.reset(countdownMinutes_ * 60.0);
    Q_EMIT changed();
}

void TimersStore::advancePhase(bool autoStart) {
    // Leaving focus counts a session, whether its deadline passed or it was skipped. This must
    // come before the phase flips, as the test reads the old phase.
    if (phase_ == Phase::focus) ++sessions_;
    phase_ = phase_ == Phase::focus ? Phase::rest : Phase::focus;
    pomodoro_.reset(phase_ == Phase::focus ? kFocusLength : kRestLength);
    if (autoStart) pomodoro_.start(now());
    Q_EMIT changed();
    syncTicker();
}

bool TimersStore::isRunning() const {
    switch (mode_) {
    case Mode::pomodoro:
        return pomodoro_.isRunning();
    case Mode::countdown:
        return countdown_.isRunning();
    case Mode::stopwatch:
        return stopwatchStart_.has_value();
    }
    return false;
}

// The stopwatch has no clock and would get the countdown's here, so callers handle that mode
// first.
const CountdownClock& TimersStore::clock(Mode mode) const {
    return mode == Mode::pomodoro ? pomodoro_ : countdown_;
}

// When several timers run, the shown one wins; after it the order is focus, countdown, stopwatch.
std::optional<TimersStore::Mode> TimersStore::runningMode() const {
    if (isRunning()) return mode_;
    if (pomodoro_.isRunning()) return Mode::pomodoro;
    if (countdown_.isRunning()) return Mode::countdown;
    if (stopwatchStart_) return Mode::stopwatch;
    return std::nullopt;
}

std::optional<TimersStore::Mode> TimersStore::pausedMode() const {
    const auto paused = [this](Mode m) {
        switch (m) {
        case Mode::pomodoro:
            return pomodoro_.isPaused();
        case Mode::countdown:
            return countdown_.isPaused();
        case Mode::stopwatch:
            return !stopwatchStart_ && stopwatchAccum_ > 0;
        }
        return false;
    };
    // The shown mode goes first; testing it a second time further on does no harm.
    for (Mode m : {mode_, Mode::pomodoro, Mode::countdown, Mode::stopwatch})
        if (paused(m)) return m;
    return std::nullopt;
}

double TimersStore::remaining(Mode mode, Date at) const {
    switch (mode) {
    case Mode::pomodoro:
        return pomodoro_.remaining(at);
    case Mode::countdown:
        return countdown_.remaining(at);
    case Mode::stopwatch:
        // For the stopwatch this is the time gone by, not time left.
        return stopwatchElapsed(at);
    }
    return 0;
}

double TimersStore::stopwatchElapsed(Date at) const {
    return stopwatchAccum_ + (stopwatchStart_ ? at.secondsSince(*stopwatchStart_) : 0);
}

void TimersStore::startFocus(int minutes) {
    mode_ = Mode::pomodoro;
    phase_ = Phase::focus;
    pomodoro_.reset(std::clamp(minutes, 1, 600) * 60.0);
    pomodoro_.start(now());
    Q_EMIT changed();
    syncTicker();
}

void TimersStore::startCountdown(int seconds) {
    mode_ = Mode::countdown;
    const int length = std::clamp(seconds, 1, 36000);
    // Rounds up to whole minutes for the picker: 90 seconds give (90 + 59) / 60 = 2. The clock
    // still runs for exactly 90 seconds, but later resets go by the 2 minutes.
    countdownMinutes_ = std::clamp((length + 59) / 60, 1, 600);
    countdown_.reset(double(length));
    countdown_.start(now());
    Q_EMIT changed();
    syncTicker();
}

void TimersStore::pause(Mode mode) {
    const Date t = now();
    bool did = false;
    if (mode == Mode::pomodoro && pomodoro_.isRunning()) {
        pomodoro_.pause(t);
        did = true;
    } else if (mode == Mode::countdown && countdown_.isRunning()) {
        countdown_.pause(t);
        did = true;
    } else if (mode == Mode::stopwatch && stopwatchStart_) {
        stopwatchAccum_ += t.secondsSince(*stopwatchStart_);
        stopwatchStart_.reset();
        did = true;
    }
    if (did) Q_EMIT changed();
    syncTicker();
}

void TimersStore::resume(Mode mode) {
    const Date t = now();
    mode_ = mode;
    if (mode == Mode::pomodoro && !pomodoro_.isRunning())
        pomodoro_.start(t);
    else if (mode == Mode::countdown && !countdown_.isRunning())
        countdown_.start(t);
    else if (mode == Mode::stopwatch && !stopwatchStart_)
        stopwatchStart_ = t;
    Q_EMIT changed();
    syncTicker();
}

TimersStore::Snapshot TimersStore::snapshot() const {
    // Filled by position, so the order must match the fields of Snapshot.
    return {mode_,           phase_,         sessions_, pomodoro_, countdown_, countdownMinutes_,
            stopwatchStart_, stopwatchAccum_};
}

// A deadline that passed since the snapshot was taken is put back as it is; syncTicker() then
// starts the ticker, and its first tick ends that timer.
void TimersStore::restore(const Snapshot& s) {
    mode_ = s.mode;
    phase_ = s.phase;
    sessions_ = s.sessions;
    pomodoro_ = s.pomodoro;
    countdown_ = s.countdown;
    countdownMinutes_ = std::clamp(s.countdownMinutes, 1, 600);
    stopwatchStart_ = s.stopwatchStart;
    stopwatchAccum_ = s.stopwatchAccum;
    Q_EMIT changed();
    syncTicker();
}

void TimersStore::syncTicker() {
    std::optional<Date> nearest;
    for (const auto& end : {pomodoro_.endsAt, countdown_.endsAt})
        if (end && (!nearest || *end < *nearest)) nearest = end;
    if (live_.timerEndsAt() != nearest) live_.setTimerEndsAt(nearest);
    if (!nearest) {
        if (ticker_) ticker_->cancel();
        ticker_.reset();
        return;
    }
    // A pending ticker is kept, so that frequent state changes don't keep restarting its interval
    // and delay the tick.
    if (!ticker_ || !ticker_->isPending()) {
        QPointer<TimersStore> self(this);
        ticker_ = MainQueue::every(kTickInterval, [self] {
            if (self) self->tick();
        });
    }
}

void TimersStore::finished() {
    ThemeSound::play(QString::fromLatin1(kEndSound));
    live_.showFlash(QStringLiteral("Time's up"));
}

void TimersStore::tick() {
    const Date t = now();
    if (pomodoro_.endsAt && t >= *pomodoro_.endsAt) {
        finished();
        // The next phase is set up but waits to be started.
        advancePhase(false);
    }
    if (countdown_.endsAt && t >= *countdown_.endsAt) {
        // The reset replaces the passed deadline; if it stayed, the next tick would end the
        // countdown again.
        countdown_.reset(countdownMinutes_ * 60.0);
        finished();
        Q_EMIT changed();
        syncTicker();
    }
}

} // namespace Quorvel
