#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Quorvel {

Entrance* Entrance::appear(QWidget* widget, int index) {
    return new Entrance(widget, QuorvelKit::Stagger::appearDelay(index), false);
}

Entrance* Entrance::staggered(QWidget* widget, int index) {
    const auto delay = QuorvelKit::Stagger::staggeredDelay(index);
    return new Entrance(widget, delay.value_or(0), !delay.has_value());
}

Entrance::Entrance(QWidget* widget, double delay, bool startShown)
    : QObject(widget), widget_(widget), delay_(delay), shown_(startShown), progress_(startShown ? 1 : 0) {
    progress_.setOnChange([this] { moved(); });
    widget->installEventFilter(this);
    moved();
    if (!startShown && widget->isVisible()) start();
}

Entrance::~Entrance() {
    // A replaced entrance leaves no fade behind. (With its widget the
    // transition is gone already.)
    if (transition_) transition_->setFrame(this, {});
}

void Entrance::moved() {
    GrabbedTransition::Frame frame{opacity(), QPointF(0, offsetY()), 1};
    // The spring's last stretch (and its slight overshoot) no longer shows:
    // the opacity rounds to full and the rise to no pixel. From there the
    // view paints itself at rest instead of being redrawn as a picture on
    // every frame until the spring stops.
    if (frame.opacity >= 0.998 && std::abs(frame.offset.y()) < 0.25) frame = {};
    GrabbedTransition* t = frame.atRest() ? GrabbedTransition::find(widget_) : GrabbedTransition::of(widget_);
    transition_ = t;
    if (t) t->setFrame(this, frame);
}

double Entrance::opacity() const {
    return std::clamp(progress_.value(), 0.0, 1.0);
}
double Entrance::offsetY() const {
    return 8 * (1 - progress_.value());
}

void Entrance::start() {
    if (shown_) return;
    shown_ = true;
    progress_.setTarget(1, Motion::kAppear, delay_);
}

bool Entrance::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    if (event->type() == QEvent::Show) {
        start();
    } else if (event->type() == QEvent::Hide && replays_ && shown_) {
        shown_ = false;
        progress_.setValue(0);
    }
    return false;
}

} // namespace Quorvel
