#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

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
    progress_.setOnChange([this] { widget_->update(); });
    widget->installEventFilter(this);
    if (!startShown && widget->isVisible()) start();
}

double Entrance::opacity() const {
    return std::clamp(progress_.value(), 0.0, 1.0);
}
double Entrance::offsetY() const {
    return 8 * (1 - progress_.value());
}

void Entrance::apply(QPainter& painter) const {
    painter.setOpacity(painter.opacity() * opacity());
    const double dy = offsetY();
    if (dy != 0) painter.translate(0, dy);
}

void Entrance::start() {
    if (shown_) return;
    shown_ = true;
    progress_.setTarget(1, Motion::appear, delay_);
}

bool Entrance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Show) start();
    return false;
}

} // namespace Quorvel
