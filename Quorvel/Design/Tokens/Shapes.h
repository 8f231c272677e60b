#pragma once
// Outlines shared by the design system's widgets.
#include <QPainterPath>
#include <QRectF>
#include <algorithm>

namespace Quorvel::Shapes {

// A rounded rectangle; the radius is capped at half the shorter side.
inline QPainterPath roundedRect(const QRectF& r, double radius) {
    QPainterPath path;
    const double cap = std::min(r.width(), r.height()) / 2;
    const double rr = std::clamp(radius, 0.0, std::max(0.0, cap));
    path.addRoundedRect(r, rr, rr);
    return path;
}

// Fully rounded ends.
inline QPainterPath capsule(const QRectF& r) {
    return roundedRect(r, std::min(r.width(), r.height()) / 2);
}

// A rectangle inset on every side.
inline QRectF inset(const QRectF& r, double by) {
    return r.adjusted(by, by, -by, -by);
}

} // namespace Quorvel::Shapes
