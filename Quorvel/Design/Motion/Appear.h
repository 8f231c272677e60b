#pragma once
// Entrances: a view fades in while it rises 8 points into place with the
// appear spring. The shared entrance (AppearAnimation) waits
// min(index, 10) × 0.035 s; list items (StaggeredAppear) wait index × 0.035 s
// and from index 12 on are shown at once. Each plays once in the life of
// its widget: a widget created again replays it. The widget comes in with
// everything inside it, drawn as one picture until it is in place.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include <QObject>
#include <QPointer>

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
    // Starts the entrance now (it starts by itself when the widget shows).
    void start();
    // Plays again each time the widget shows after it was hidden, for
    // content that comes and goes inside a view that stays.
    void setReplays(bool on) { replays_ = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    ~Entrance() override;

private:
    Entrance(QWidget* widget, double delay, bool startShown);
    // Hands the current opacity and offset to the widget's transition.
    void moved();
    QWidget* widget_;
    QPointer<GrabbedTransition> transition_;
    double delay_;
    bool shown_ = false;
    bool replays_ = false;
    SpringValue progress_;
};

} // namespace Quorvel
