#pragma once
// The Timers tool: the dial of the selected timer on the left; on the
// right the mode chips, a card with the mode's details and settings, and
// the start/pause, reset and skip buttons. While the selected timer runs
// the dial is redrawn once a second, 20 ms after each whole second of the
// shown time; nothing ticks while nothing runs or the tool is hidden.
#include "Quorvel/Tools/Timers/TimersDial.h"
#include "Quorvel/Tools/Timers/TimersStore.h"

#include <QWidget>
#include <optional>

namespace Quorvel {

class ChipPicker;
class Component;
class StepChip;

class TimersTool : public QWidget {
public:
    TimersTool(TimersStore& store, QWidget* parent = nullptr);
    ~TimersTool() override;

    // What the dial shows for the selected mode at `at`.
    static TimersDialState dialState(const TimersStore& store, QuorvelKit::Date at);
    static QString statusNote(const TimersStore& store);
    // "25m", "1h 15m", "2h 0m".
    static QString durationText(int minutes);
    // How many of the four session dots are filled.
    static int filledDots(int sessions);
    // The moment the once-a-second ticks are aligned to.
    static QuorvelKit::Date tickAnchor(const TimersStore& store, QuorvelKit::Date now);
    // The next tick after `now`: whole seconds after the anchor, plus 20 ms.
    static QuorvelKit::Date nextTick(QuorvelKit::Date anchor, QuorvelKit::Date now);
    // The stat block of the countdown and stopwatch panels.
    struct Stat {
        QString title, value;
    };
    static Stat countdownStat(const TimersStore& store, QuorvelKit::Date now);
    static Stat stopwatchStat(const TimersStore& store);

    TimersDial* dial() const { return dial_; }
    ChipPicker* modeChips() const { return modeChips_; }
    ChipPicker* presetChips() const { return presets_; }
    StepChip* minutesStepper() const { return stepper_; }
    Component* primaryButton() const { return primary_; }
    Component* resetButton() const { return reset_; }
    Component* skipButton() const { return skip_; }
    QWidget* detailCard() const { return card_; }
    // The scale of the fill of focus-session dot `i` (0 … 3) as drawn now.
    double sessionDotScale(int i) const;
    QString primaryTitle() const;
    QString skipTitle() const;
    int resetSpins() const { return resetSpins_; }
    bool isTicking() const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void storeChanged();
    void refreshDial();
    void scheduleTick();
    void layoutRight();

    TimersStore& store_;
    QColor accent_;
    TimersDial* dial_;
    ChipPicker* modeChips_;
    QWidget* card_;
    ChipPicker* presets_ = nullptr;
    StepChip* stepper_ = nullptr;
    Component* primary_;
    Component* reset_;
    Component* skip_;
    int resetSpins_ = 0;
    WorkHandle tick_;
};

} // namespace Quorvel
