#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Tokens/Shapes.h"

#include <QLinearGradient>
#include <QPainter>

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
    const double fill = base + (fillOpacity(look, true) - base) * std::clamp(hoverAmount, 0.0, 1.5);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(fill));
    p.drawPath(Shapes::roundedRect(rect, kCornerRadius));
    // A 1-point line just inside the edge.
    const QRectF line = Shapes::inset(rect, 0.5);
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
