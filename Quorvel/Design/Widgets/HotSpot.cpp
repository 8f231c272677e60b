#include "Quorvel/Design/Widgets/HotSpot.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QPainter>

namespace Quorvel {

HotSpot::HotSpot(const QString& name, const QString& tooltip, std::function<void()> action, QWidget* parent)
    : Component(parent) {
    setAction(std::move(action));
    setPressStyle(PressStyle::none());
    setKeyboardReachable(kDefaultRingRadius);
    setAccessibleName(name);
    setToolTip(tooltip);
}

void HotSpot::setRingRadius(double radius) {
    setKeyboardReachable(radius);
}

void HotSpot::paint(QPainter&) {
    // Nothing of its own: the parent draws the control, the component the
    // ring while the keyboard is here.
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
