#pragma once
// The round display of the Timers tool: a ring that drains or fills with
// the shown timer, its caption, the large time and a status note. It draws
// only the values it is handed; the ring glides linearly over a second
// while the timer runs and springs otherwise.
#include "Quorvel/Design/Motion/AnimationDriver.h"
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
    static constexpr double lineWidth = 11;
    // The shown fraction: p up to 1 (negatives as 0), the fractional part
    // above 1 (so 2 is empty).
    static double shownFraction(double progress);
    static bool showsDot(double progress) { return shownFraction(progress) > 0.002; }
    // Draws the ring into the square `rect` (already inset by the caller).
    static void paint(QPainter& painter, const QRectF& rect, double progress, const QColor& color, NeonGlow& glow);
};

class TimersDial : public QWidget {
public:
    TimersDial(QColor accent, QWidget* parent = nullptr);
    void setState(const TimersDialState& state, bool running, const QString& note);
    const TimersDialState& state() const { return state_; }
    QString note() const { return note_; }
    bool running() const { return running_; }
    // The ring's progress as drawn now (it animates towards the state's).
    double drawnProgress() const { return ring_.value(); }
    QRectF square() const;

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
    TimedValue ring_;
    NeonGlow ringGlow_, textGlow_;
};

} // namespace Quorvel
