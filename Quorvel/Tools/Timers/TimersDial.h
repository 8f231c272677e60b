#pragma once
// The round display of the Timers tool: a ring that drains or fills with
// the shown timer, its caption, the large time and a status note. It draws
// only the values it is handed; the ring glides linearly over a second
// while the timer runs and springs otherwise, and the digits that change
// roll over (downwards for the timers that count down, upwards for the
// stopwatch).
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/RollingText.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace Quorvel {

struct TimersDialState {
    QString text;
    double progress = 0;
    QString caption;
    friend bool operator==(const TimersDialState&, const TimersDialState&) = default;
};

class TimerRing {
public:
    static constexpr double kLineWidth = 11;
    // The shown fraction: p up to 1 (negatives as 0), the fractional part
    // above 1 (so 2 is empty).
    static double shownFraction(double progress);
    static bool showsDot(double progress) { return shownFraction(progress) > 0.002; }
    // Draws the ring into the square `rect` (already inset by the caller).
    static void paint(QPainter& painter, const QRectF& rect, double progress, const QColor& color,
                      NeonGlow& glow);
};

class TimersDial : public QWidget {
public:
    TimersDial(QColor accent, QWidget* parent = nullptr);
    void setState(const TimersDialState& state, bool running, const QString& note);
    // Whether the digits count down (focus, break and countdown) or up.
    void setCountsDown(bool down) { countsDown_ = down; }
    bool countsDown() const { return countsDown_; }
    const TimersDialState& state() const { return state_; }
    QString note() const { return note_; }
    bool running() const { return running_; }
    // The ring's progress as drawn now (it animates towards the state's).
    double drawnProgress() const { return linear_ ? ringLinear_.value() : ringSpring_.value(); }
    bool ringIsMoving() const { return ringLinear_.isAnimating() || ringSpring_.isAnimating(); }
    // The roll of the time text: 0 at the change … 1 settled, and the text
    // it rolls away from.
    double digitRoll() const { return digits_.progress(); }
    bool isRolling() const { return digits_.isRolling(); }
    QString rollingFrom() const { return digits_.previous(); }
    QRectF square() const;
    // How many times a still ring was drawn into the picture every dial
    // shares (for tests).
    static int ringPictures();

    QSize sizeHint() const override { return QSize(260, 260); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor accent_;
    TimersDialState state_;
    bool running_ = false;
    QString note_;
    bool first_ = true;
    bool countsDown_ = true;
    // The ring glides linearly while running and springs otherwise; the
    // one that moved last is drawn.
    bool linear_ = false;
    TimedValue ringLinear_;
    SpringValue ringSpring_{0, 0.0005};
    RollingText digits_;
    void paintTime(QPainter& p, const QRectF& rect, const QFont& font, const QString& text);
    NeonGlow ringGlow_, textGlow_;
};

} // namespace Quorvel
