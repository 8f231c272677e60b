/*
 * Paints a sphere over a fading halo, in a colour chosen by state and a radius that grows with
 * level.
 */
#include "Quorvel/Features/Voice/VoiceOrb.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace Quorvel {

void VoiceOrb::paint(QPainter& p, const QRectF& rect) const {
    QColor core;
    switch (state) {
    case State::still: core = QColor(94, 231, 255); break;
    case State::listening: core = QColor(57, 255, 136); break;
    case State::thinking: core = QColor(191, 90, 242); break;
    case State::speaking: core = QColor(255, 159, 10); break;
    }
    // At size 18 and level 1, r is 10.62 and the halo reaches about 17 from the centre, beyond a
    // rect of the orb's own size.
    const double swell = 1 + 0.18 * std::clamp(double(level), 0.0, 1.0);
    const double r = size / 2 * swell;
    const QPointF c = rect.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft halo, then the sphere lit from its upper left.
    QRadialGradient halo(c, r * 1.6);
    QColor glow = core;
    glow.setAlphaF(0.35f);
    // This stop lies at 0.88 r, under the sphere, so the glow is already fading at its edge.
    halo.setColorAt(0.55, glow);
    glow.setAlphaF(0);
    halo.setColorAt(1, glow);
    p.setBrush(halo);
    p.drawEllipse(c, r * 1.6, r * 1.6);
    QRadialGradient body(c - QPointF(r * 0.35, r * 0.35), r * 1.4);
    body.setColorAt(0, Qt::white);
    body.setColorAt(0.35, core);
    body.setColorAt(1, core.darker(260));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    p.restore();
}

} // namespace Quorvel
