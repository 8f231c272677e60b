#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace Quorvel {

HotSpot::HotSpot(const QString& name, const QString& tooltip, std::function<void()> action, QWidget* parent)
    : Component(parent) {
    setAction(std::move(action));
    setPressStyle(PressStyle::none());
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name);
    setToolTip(tooltip);
}

void HotSpot::setRingRadius(double radius) {
    radius_ = radius;
    update();
}

void HotSpot::paint(QPainter& p) {
    if (!ring_ || !hasFocus()) return;
    p.setPen(QPen(Theme::white(0.6), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius_, radius_);
}

void HotSpot::focusInEvent(QFocusEvent* e) {
    Component::focusInEvent(e);
    // Only a focus the user walked to with the keyboard is shown; the one
    // a window hands its first control when it activates is not.
    ring_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
}

void HotSpot::focusOutEvent(QFocusEvent* e) {
    Component::focusOutEvent(e);
    update();
}

FigureSpot::FigureSpot(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FigureSpot::describe(const QString& name, const QString& value) {
    if (accessibleName() != name) setAccessibleName(name);
    if (accessibleDescription() != value) setAccessibleDescription(value);
}

} // namespace Quorvel
