#pragma once
// Entrances: a view fades in while it rises 8 points into place with the
// appear spring. The shared entrance (AppearAnimation) waits
// min(index, 10) × 0.035 s; list items (StaggeredAppear) wait index × 0.035 s
// and from index 12 on are shown at once. Each plays once in the life of
// its widget: a widget created again replays it.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QObject>

class QPainter;
class QWidget;

namespace Quorvel {

class Entrance : public QObject {
public:
    // The shared entrance.
    static Entrance* appear(QWidget* widget, int index);
    // The entrance of list and grid items.
    static Entrance* staggered(QWidget* widget, int index);

    bool shown() const { return shown_; }
    // 0 hidden … 1 in place (may overshoot slightly with the spring).
    double progress() const { return progress_.value(); }
    double opacity() const;
    double offsetY() const; // 8 points down while hidden
    double delay() const { return delay_; }
    // Applies opacity and offset to a painter about to draw the widget.
    void apply(QPainter& painter) const;
    // Starts the entrance now (it starts by itself when the widget shows).
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Entrance(QWidget* widget, double delay, bool startShown);
    QWidget* widget_;
    double delay_;
    bool shown_ = false;
    SpringValue progress_;
};

} // namespace Quorvel
