#pragma once
// Controls and figures a parent paints itself, made real for the pointer,
// the keyboard and screen readers.
//
// A HotSpot is a button laid over a painted control: it takes the click,
// Tab reaches it and Space presses it, it has its own tooltip and name, and
// it paints nothing but a focus ring while the keyboard is on it and in use, so the
// parent's drawing stays as it is.
//
// A FigureSpot lies over a painted figure (a day of a forecast, a gauge, a
// quote card) and carries its name and value for a screen reader; the
// pointer goes through it to whatever the parent does with it.
#include "Quorvel/Design/Widgets/Component.h"

#include <QString>
#include <functional>

namespace Quorvel {

class HotSpot : public Component {
public:
    HotSpot(const QString& name, const QString& tooltip, std::function<void()> action,
            QWidget* parent = nullptr);
    // A rounded ring of `radius` around the spot while it has the keyboard
    // (0: a circle or capsule).
    void setRingRadius(double radius);
    static constexpr double kDefaultRingRadius = 6;

protected:
    void paint(QPainter& painter) override;
};

class FigureSpot : public QWidget {
public:
    explicit FigureSpot(QWidget* parent = nullptr);
    // What a screen reader says: "Today", "High 21°, low 12°, Cloudy".
    void describe(const QString& name, const QString& value);
};

} // namespace Quorvel
