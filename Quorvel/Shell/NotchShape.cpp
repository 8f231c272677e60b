#include "Quorvel/Shell/NotchShape.h"
#include <algorithm>

namespace Quorvel {

QPainterPath NotchShape::path(const QRectF& r) const {
    const double t = topRadius;
    const double b = std::min(bottomRadius, r.height() * 0.5);
    QPainterPath p;
    p.moveTo(r.left(), r.top());
    // Corners are quadratic curves whose control point is the corner of the
    // inset body, not circular arcs.
    p.quadTo(r.left() + t, r.top(), r.left() + t, r.top() + t);
    p.lineTo(r.left() + t, r.bottom() - b);
    p.quadTo(r.left() + t, r.bottom(), r.left() + t + b, r.bottom());
    p.lineTo(r.right() - t - b, r.bottom());
    p.quadTo(r.right() - t, r.bottom(), r.right() - t, r.bottom() - b);
    p.lineTo(r.right() - t, r.top() + t);
    p.quadTo(r.right() - t, r.top(), r.right(), r.top());
    p.closeSubpath();
    return p;
}

} // namespace Quorvel
