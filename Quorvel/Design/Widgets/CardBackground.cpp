/*
 * Paints the rounded surface behind a card, either as a widget or straight into another view's
 * painter through the static paint(). The setters store state and ask for a repaint, and
 * paintEvent() hands that state to paint(). A sample card is drawn there directly; a normal one
 * has its fill opacity worked out, then is copied from a shared cache of pictures or drawn by
 * drawCard(), which also draws the pictures for the cache.
 */
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Shapes.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>

namespace Quorvel {

CardBackground::CardBackground(std::optional<QColor> tint, bool hover, QWidget* parent)
    : QWidget(parent), tint_(tint), hover_(hover) {}

void CardBackground::setTint(std::optional<QColor> tint) {
    tint_ = tint;
    update();
}

void CardBackground::setHover(bool hover) {
    hover_ = hover;
    update();
}

void CardBackground::setSample(bool sample) {
    if (sample_ == sample) return;
    sample_ = sample;
    update();
}

double CardBackground::fillOpacity(ThemeStyle look, bool hover) {
    const double base = look == ThemeStyle::neon ? 0.045 : 0.065;
    return hover ? base * 1.6 : base;
}

double CardBackground::borderOpacity(ThemeStyle look) {
    return look == ThemeStyle::minimal ? 0.07 : 0.06;
}

void CardBackground::paint(QPainter& p, const QRectF& rect, std::optional<QColor> tint, double hoverAmount,
                           bool sample) {
    const ThemeStyle look = Theme::current();
    // Tint and hover amount play no part in a sample card, and it returns before the cache, whose
    // key has no field for it.
    if (sample) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(sampleFillOpacity(look)));
        p.drawPath(Shapes::roundedRect(rect, kCornerRadius));
        QPen dashed(Theme::white(kSampleOutlineOpacity), 1);
        dashed.setDashPattern({5, 4});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawPath(Shapes::roundedRect(Shapes::inset(rect, 0.5), kCornerRadius - 0.5));
        p.restore();
        return;
    }
    const double base = fillOpacity(look, false);
    // The upper bound is 1.5 rather than 1, so an amount past 1 brightens beyond the hover fill:
    // outside neon, 0.065 at 0, 0.104 at 1 and 0.1235 at most.
    const double fill = base + (fillOpacity(look, true) - base) * std::clamp(hoverAmount, 0.0, 1.5);
    // Cards are drawn again on every frame of the entrances around them:
    // a card of a size, tint and fill seen before is copied from the picture
    // of its first drawing (antialiased outlines are the dear part).
    const QTransform& device = p.deviceTransform();
    // Copying needs full opacity and a painter that at most translates, since a scaled or rotated
    // picture would be resampled. The area is capped at 1,048,576: 1200 by 800 is kept, 1400 by
    // 800 is drawn directly.
    if (KeptPicture::copying() && device.type() <= QTransform::TxTranslate && p.opacity() == 1 &&
        rect.width() > 0 && rect.height() > 0 && rect.width() * rect.height() <= 1024 * 1024) {
        const QPointF at = device.map(rect.topLeft());
        const QPointF whole(std::floor(at.x()), std::floor(at.y()));
        // Only the part of the position below one pixel changes the antialiasing, so a card moved
        // by whole pixels finds the same picture: a corner at 10.25 gives whole 10, fraction 0.25
        // and key value 16.
        const QPointF fraction = at - whole;
        using Key = std::tuple<double, double, int, int, int, QRgb, bool, int, bool>;
        static std::map<Key, QImage> cache;
        // Rounding lets fills closer than about 1/4096 share a picture. The separate has-tint flag
        // tells no tint from a transparent black one, whose rgba() is also 0.
        Key key{rect.width(),
                rect.height(),
                int(std::lround(fraction.x() * 64)),
                int(std::lround(fraction.y() * 64)),
                int(std::lround(fill * 4096)),
                tint ? tint->rgba() : 0,
                tint.has_value(),
                int(look),
                p.testRenderHint(QPainter::Antialiasing)};
        auto it = cache.find(key);
        if (it == cache.end()) {
            if (cache.size() > 256) cache.clear(); // the sizes on screen; never without end
            QImage picture(int(std::ceil(fraction.x() + rect.width())) + 1,
                           int(std::ceil(fraction.y() + rect.height())) + 1,
                           QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter q(&picture);
            q.setRenderHints(p.renderHints());
            drawCard(q, QRectF(fraction, rect.size()), tint, fill, look);
            q.end();
            it = cache.emplace(key, std::move(picture)).first;
        }
        // Placed through the painter's own transform: a widget's painter
        // also carries the widget's offset in its window, which a reset
        // transform would keep and a device point would add again.
        p.drawImage(rect.topLeft() - fraction, it->second);
        return;
    }
    drawCard(p, rect, tint, fill, look);
}

void CardBackground::drawCard(QPainter& p, const QRectF& rect, std::optional<QColor> tint, double fill,
                              ThemeStyle look) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(fill));
    p.drawPath(Shapes::roundedRect(rect, kCornerRadius));
    // A 1-point line just inside the edge.
    const QRectF line = Shapes::inset(rect, 0.5);
    // Centred half a unit in, the pen covers the strip from the edge to 1 inside, and radius 13.5
    // keeps its corners concentric with the fill's 14.
    QPen pen;
    pen.setWidthF(1);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (hasGradientBorder(look, tint.has_value())) {
        QLinearGradient g(rect.topLeft(), rect.bottomRight());
        g.setColorAt(0, Theme::withOpacity(*tint, 0.55));
        g.setColorAt(1, Theme::withOpacity(*tint, 0.08));
        pen.setBrush(g);
    } else {
        pen.setColor(Theme::white(borderOpacity(look)));
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(Shapes::roundedRect(line, kCornerRadius - 0.5));
    p.restore();
}

void CardBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(rect()), tint_, hover_ ? 1 : 0, sample_);
}

} // namespace Quorvel
