#include "Quorvel/Tools/Weather/WeatherSymbolMotion.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "QuorvelKit/Weather/WeatherReport.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Quorvel {

WeatherSymbolMotion::WeatherSymbolMotion(std::string code) : code_(std::move(code)) {
    // The bounce is the symbol's way of saying it arrived, and it stays
    // under Reduce Motion; the sweep is decoration and does not.
    bounce_.setMovesUnderReduceMotion(true);
}

void WeatherSymbolMotion::setOnChange(const std::function<void()>& callback) {
    bounce_.setOnChange(callback);
    sweep_.setOnChange(callback);
}

void WeatherSymbolMotion::play() {
    bounce_.setValue(0);
    bounce_.animateTo(1, kBounceDuration, QuorvelKit::TimingCurve::linear());
    sweeps_ = QuorvelKit::WeatherReport::isWet(code_) && !AnimationDriver::shared().reduceMotion();
    sweep_.setValue(0);
    if (sweeps_)
        sweep_.animateTo(kSweeps, kSweeps * kSweepDuration / kSweepSpeed, QuorvelKit::TimingCurve::linear());
}

double WeatherSymbolMotion::bounceScale(double t) {
    if (!(t > 0) || t >= 1) return 1;
    const double pi = std::numbers::pi;
    // Up to 1.2 in the first 40 %, then a small dip below 1 that settles.
    if (t < 0.4) return 1 + 0.2 * std::sin(pi * t / 0.4);
    return 1 - 0.05 * std::sin(pi * (t - 0.4) / 0.6);
}

double WeatherSymbolMotion::bandCentre(double s) {
    if (!(s > 0) || s >= kSweeps) return -1;
    return s - std::floor(s);
}

void WeatherSymbolMotion::paint(QPainter& p, Symbol symbol, const QRectF& rect, double pointSize,
                                const QColor& color) const {
    p.save();
    const double scale = bounceScale(bounce_.value());
    if (scale != 1) {
        // Scaled about the symbol's foot, so it springs up from where it stands.
        const QPointF foot(rect.center().x(), rect.bottom());
        p.translate(foot);
        p.scale(scale, scale);
        p.translate(-foot);
    }
    const double band = sweeps_ ? bandCentre(sweep_.value()) : -1;
    if (band < 0) {
        Icons::draw(p, symbol, rect, pointSize, color);
        p.restore();
        return;
    }
    // The symbol dimmed, and the band across it at full strength.
    const double base = p.opacity();
    p.setOpacity(base * kDimmed);
    Icons::draw(p, symbol, rect, pointSize, color);
    const double bandH = rect.height() * 0.4;
    const double centreY = rect.top() - bandH / 2 + band * (rect.height() + bandH);
    p.setOpacity(base);
    p.setClipRect(QRectF(rect.left() - rect.width(), centreY - bandH / 2, 3 * rect.width(), bandH),
                  Qt::IntersectClip);
    Icons::draw(p, symbol, rect, pointSize, color);
    p.restore();
}

WeatherSymbolView::WeatherSymbolView(Symbol symbol, std::string code, double pointSize, QColor color,
                                     QColor accent, QWidget* parent)
    : QWidget(parent), symbol_(symbol), pointSize_(pointSize), color_(color), accent_(accent),
      motion_(std::move(code)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Repainted as a part of any moving picture around it (the tool's
    // switch-in), which is then not drawn whole again on every frame.
    motion_.setOnChange([this] { GrabbedTransition::updatePart(this, rect()); });
}

QSize WeatherSymbolView::sizeHint() const {
    // Room for the bounce and the glow around the glyph.
    const int side = int(std::ceil(pointSize_ * 1.2 + 24));
    return QSize(side, side);
}

void WeatherSymbolView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (playsOnShow_) motion_.play();
}

void WeatherSymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = pointSize_ * 1.2;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const auto draw = [&](QPainter& painter) { motion_.paint(painter, symbol_, box, pointSize_, color_); };
    glow_.paint(p, box, accent_, 8, {motion_.bounceProgress(), motion_.sweepProgress(), box.width()}, draw);
    draw(p);
}

} // namespace Quorvel
