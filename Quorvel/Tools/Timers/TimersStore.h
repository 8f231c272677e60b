#pragma once
// The three timers behind the Timers tool: focus/rest phases, a countdown
// and a stopwatch, each keeping its state while another is shown. Ends are
// wall-clock deadlines, so a computer that slept still ends them on time.
// A half-second ticker runs only while the focus timer or the countdown
// runs; it plays the end sound and flashes "Time's up". The nearest end is
// published to the live status for the closed ear and the Home card.
// Nothing is persisted. Main thread only.
#include "Quorvel/Foundation/Clock.h"
#include "QuorvelKit/Timers/CountdownClock.h"

#include <QObject>
#include <optional>

namespace Quorvel {

class LiveStatus;

class TimersStore : public QObject {
    Q_OBJECT
public:
    enum class Mode { pomodoro, countdown, stopwatch };
    enum class Phase { focus, rest };
    static constexpr double kFocusLength = 1500;
    static constexpr double kRestLength = 300;
    static constexpr double kTickInterval = 0.5;
    static constexpr const char* kEndSound = "complete";

    struct Snapshot {
        Mode mode;
        Phase phase;
        int sessions;
        QuorvelKit::CountdownClock pomodoro;
        QuorvelKit::CountdownClock countdown;
        int countdownMinutes;
        std::optional<QuorvelKit::Date> stopwatchStart;
        double stopwatchAccum;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    explicit TimersStore(LiveStatus& live, QObject* parent = nullptr);
    ~TimersStore() override;

    Mode mode() const { return mode_; }
    void setMode(Mode mode); // the tool's picker: shows another timer, stops nothing
    Phase phase() const { return phase_; }
    int sessions() const { return sessions_; }
    const QuorvelKit::CountdownClock& pomodoro() const { return pomodoro_; }
    const QuorvelKit::CountdownClock& countdown() const { return countdown_; }
    int countdownMinutes() const { return countdownMinutes_; }
    std::optional<QuorvelKit::Date> stopwatchStart() const { return stopwatchStart_; }
    double stopwatchAccum() const { return stopwatchAccum_; }
    bool hasTicker() const { return bool(ticker_); }

    void toggle();
    void reset();
    void reset(Mode mode);
    void setCountdownMinutes(int minutes);
    void advancePhase(bool autoStart);
    bool isRunning() const;
    const QuorvelKit::CountdownClock& clock(Mode mode) const;
    std::optional<Mode> runningMode() const;
    std::optional<Mode> pausedMode() const;
    double remaining(Mode mode, QuorvelKit::Date at) const;
    double stopwatchElapsed(QuorvelKit::Date at) const;
    void startFocus(int minutes);
    void startCountdown(int seconds);
    void pause(Mode mode);
    void resume(Mode mode);
    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);
    void syncTicker();
    void tick();

    static QString modeName(Mode mode);

Q_SIGNALS:
    void changed();

private:
    QuorvelKit::Date now() const { return Clock::shared().now(); }
    void finished();

    LiveStatus& live_;
    Mode mode_ = Mode::pomodoro;
    Phase phase_ = Phase::focus;
    int sessions_ = 0;
    QuorvelKit::CountdownClock pomodoro_{kFocusLength};
    QuorvelKit::CountdownClock countdown_{600};
    int countdownMinutes_ = 10;
    std::optional<QuorvelKit::Date> stopwatchStart_;
    double stopwatchAccum_ = 0;
    WorkHandle ticker_;
};

} // namespace Quorvel
