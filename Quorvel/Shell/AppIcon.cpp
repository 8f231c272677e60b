/*
 * Draws the application icon with vector steps instead of loading a bitmap. image() runs paint()
 * on a transparent picture and icon() collects such pictures in six sizes, so all of them share
 * one drawing. paint() saves and restores the painter, leaving the caller's transform, pen and
 * clip as they were.
 */
#include "Quorvel/Shell/AppIcon.h"

#include "Quorvel/Shell/NotchShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace Quorvel::AppIcon {

namespace {
const QColor kGreen(57, 255, 136);
} // namespace

void paint(QPainter& p, const QRectF& square) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The body takes the middle 82 % of the square, as desktop icons leave
    // a margin round theirs; it is drawn on a 68-unit grid.
    const double side = square.width() * 0.82;
    // A 100-pixel square gives side 82, a margin of (100 - 82) / 2 = 9 and about 1.21 pixels per
    // grid unit. Translating before scaling keeps the margin in the square's own units.
    p.translate(square.topLeft() + QPointF(1, 1) * (square.width() - side) / 2);
    p.scale(side / 68.0, side / 68.0);
    const QRectF body(0, 0, 68, 68);
    QPainterPath outline;
    outline.addRoundedRect(body, 16, 16);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, QColor(28, 30, 40));
    g.setColorAt(1, QColor(8, 9, 12));
    p.fillPath(outline, g);
    // Keeps the notch inside the body: it starts at x = 12, while the corner's curve runs on to x
    // = 16.
    p.setClipPath(outline);
    QRadialGradient glow(QPointF(34, 28), 34);
    QColor green = kGreen;
    green.setAlphaF(0.35f);
    glow.setColorAt(0, green);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(body, glow);
    const NotchShape notch{5, 10};
    p.fillPath(notch.path(QRectF(12, 0, 44, 22)), Qt::black);
    p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, 12), QPointF(43, 12));
    // The border is centred on the outline, so the clip would cut away its outer half.
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.restore();
}

QImage image(int size) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the margin is never painted.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    paint(p, QRectF(0, 0, size, size));
    return picture;
}

QIcon icon() {
    QIcon all;
    // QPixmap needs an existing QGuiApplication, so icon() cannot be called before one is created.
    for (int size : {16, 32, 48, 64, 128, 256})
        all.addPixmap(QPixmap::fromImage(image(size)));
    return all;
}

} // namespace Quorvel::AppIcon
