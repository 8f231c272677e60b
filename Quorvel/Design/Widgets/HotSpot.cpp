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
    // Shown whenever the keyboard is here, however it came: a control that
    // Space would press is never left unmarked.
    if (!hasFocus()) return;
    paintFocusRing(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius_);
}

void HotSpot::focusInEvent(QFocusEvent* e) {
    Component::focusInEvent(e);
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
