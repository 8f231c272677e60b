#pragma once
// The outline of everything the notch window draws: the closed notch, the
// notch with its ears, a card dropping out of it and the open panel. The top
// edge lies on the screen's top edge; the two top corners flare outwards
// (concave) so the black body flows into the top of the screen, the two
// bottom corners are rounded. Both radii animate, so the outline morphs with
// the frame when the notch grows or shrinks.
#include <QPainterPath>
#include <QRectF>

namespace Quorvel {

struct NotchShape {
    // Size of the two outward top curves, and the body's inset from the
    // frame on each side. Never clamped.
    double topRadius = 0;
    // Radius of the rounded bottom corners; at most half the frame's height.
    double bottomRadius = 0;

    // The outline for a frame in view coordinates (y down): one closed
    // subpath of four quadratic curves and three straight lines, starting at
    // the frame's top-left corner.
    QPainterPath path(const QRectF& rect) const;

    // The pair the animation interpolates, in order (top, bottom).
    std::pair<double, double> animatableData() const { return {topRadius, bottomRadius}; }
    void setAnimatableData(std::pair<double, double> data) {
        topRadius = data.first;
        bottomRadius = data.second;
    }

    bool operator==(const NotchShape&) const = default;
};

} // namespace Quorvel
