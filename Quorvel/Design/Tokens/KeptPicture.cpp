/*
 * Paints part of a view into a transparent image and tells whether a painter's transform lets such
 * an image be copied pixel for pixel.
 */
#include "Quorvel/Design/Tokens/KeptPicture.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

namespace Quorvel::KeptPicture {

namespace {
bool copyingOn = true;
} // namespace

bool copying() {
    return copyingOn;
}

void setCopying(bool on) {
    copyingOn = on;
}

QImage draw(QSizeF size, double ratio, const std::function<void(QPainter&)>& paint) {
    // Rounded up so that no edge is cut: 10.2 points at ratio 1.5 need 16 pixels.
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

std::optional<double> wholePixelRatio(const QPainter& painter) {
    const QTransform& to = painter.deviceTransform();
    const double ratio = to.m11();
    // Turns and shears exceed TxScale; whole offsets pass, but a dx of 10.5 gives nothing.
    if (to.type() > QTransform::TxScale || ratio <= 0 || to.m22() != ratio ||
        to.dx() != std::round(to.dx()) || to.dy() != std::round(to.dy()))
        return std::nullopt;
    return ratio;
}

} // namespace Quorvel::KeptPicture
