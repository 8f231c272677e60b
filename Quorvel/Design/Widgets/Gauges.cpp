/*
 * Paints four small gauges: a ring, a line graph, a row of bars and a progress bar. Each keeps its
 * data apart from an animated value that starts at 0, is set going by the first showEvent and asks
 * for a repaint whenever it changes. Painting feeds that value into helpers that turn data and
 * size into geometry. New values for the ring and the progress bar animate once the widget has
 * appeared, while the graph and the bars swap their data and repaint.
 */
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {
// NaN and both infinities become 0. The check is needed because std::clamp would hand NaN straight
// back.
double clamp01(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

QFont ringFigureFont(double size) {
    return Fonts::system(size, Fonts::Weight::bold, Fonts::Design::rounded);
}
QFont innerCaptionFont() {
    return Fonts::system(7, Fonts::Weight::bold, Fonts::Design::standard, 0.4);
}
QFont captionFont() {
    return Fonts::system(8, Fonts::Weight::bold, Fonts::Design::standard, 0.6);
}
constexpr double kCaptionSpacing = 4;
// The caption line under a ring and the space above it.
double captionHeight(bool hasLabel) {
    // The spacing counts only with a label, so a bare ring gets the whole height.
    return hasLabel ? QFontMetricsF(captionFont()).height() + kCaptionSpacing : 0;
}
} // namespace

// MARK: RingGauge

RingGauge::RingGauge(double value, std::optional<QString> label, std::optional<QString> center, QColor color,
                     double lineWidth, QWidget* parent)
    : Component(parent), value_(value), label_(std::move(label)), center_(std::move(center)), color_(color),
      lineWidth_(lineWidth), shown_(0) {
    setPressStyle(PressStyle::none());
    shown_.setOnChange([this] { update(); });
    setAccessibleName(label_.value_or(QString()) + QLatin1Char(' ') + centerText(value_, center_));
}

void RingGauge::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    // Before the first show the value is only stored; showEvent then sweeps from 0 to whatever was
    // set last.
    if (appeared_) shown_.animateTo(value_, kChangeDuration);
    update();
}

void RingGauge::setStyle(Style style) {
    style_ = std::move(style);
    update();
}

void RingGauge::setCenter(std::optional<QString> center) {
    if (center == center_) return;
    center_ = std::move(center);
    update();
}

void RingGauge::showEvent(QShowEvent*) {
    // The entrance plays once. Hiding and showing the widget again leaves the arc where it is.
    if (appeared_) return;
    appeared_ = true;
    shown_.animateTo(value_, style_.entranceSeconds, QuorvelKit::TimingCurve::easeOut(),
                     style_.entranceDelay);
}

bool RingGauge::arcShows(double shown, const Style& style) {
    // A negative threshold means the arc is drawn at any value, even 0. Otherwise the value must
    // exceed it: with a threshold of 0, an empty ring shows the bare track.
    if (style.hiddenUpTo < 0) return true;
    return std::isfinite(shown) && clamp01(shown) > style.hiddenUpTo;
}

QString RingGauge::centerText(double value, const std::optional<QString>& center) {
    if (center) return *center;
    // Written as a negation so that NaN, which fails every comparison, gives "0" along with the
    // negative values.
    if (!(value >= 0)) return QStringLiteral("0");
    // 0.876 gives "88", and anything above 1 gives "100".
    return QString::number(std::llround(std::min(value, 1.0) * 100));
}

double RingGauge::arcFraction(double shown) {
    // The floor of 0.001 leaves a dot, made by the round caps, where the value is 0, negative or
    // not finite. Whether that dot is drawn at all is up to arcShows.
    return std::max(0.001, std::isfinite(shown) ? std::min(shown, 1.0) : 0.0);
}

QRectF RingGauge::ringRect(QSizeF size, bool hasLabel) {
    const double caption = captionHeight(hasLabel);
    // With a 14-high caption, a 64 by 80 widget gives a side of min(64, 66) = 64. Ring and caption
    // together take 78, so the ring starts at y = 1.
    const double side = std::max(0.0, std::min(size.width(), size.height() - caption));
    const double total = side + caption;
    return QRectF((size.width() - side) / 2, (size.height() - total) / 2, side, side);
}

QSize RingGauge::sizeHint() const {
    return QSize(64, int(std::ceil(64 + captionHeight(label_.has_value()))));
}

void RingGauge::paint(QPainter& p) {
    const QRectF ring = ringRect(size(), label_.has_value());
    // The stroke stays inside the ring's square.
    const QRectF circle = Shapes::inset(ring, lineWidth_ / 2);
    QPen track(Palette::track(), lineWidth_, Qt::SolidLine, Qt::FlatCap);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);

    // Arc and glow follow the animated value, while the figure below is taken from value_ and
    // reads the final number from the first frame.
    const double fraction = arcFraction(shown_.value());
    auto drawArc = [&](QPainter& painter) {
        painter.setPen(QPen(color_, lineWidth_, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt angles run counter-clockwise from three o'clock in 1/16 degree.
        painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
    };
    if (arcShows(shown_.value(), style_)) {
        // The glow goes down first so that the arc lies on top of it.
        glow_.paint(p, ring, color_, style_.glowRadius, {fraction, lineWidth_}, drawArc);
        drawArc(p);
    }

    const QString figure = centerText(value_, center_);
    if (style_.innerCaption) {
        // The figure over the caption, the pair centred in the ring.
        const QRectF inner = Shapes::inset(ring, 8);
        // The figure is fitted to the ring less 8 on each side, so the heights below must come
        // from the fonts that the fitting returns and not from the ones asked for.
        const TextFit::Line value = TextFit::line(ringFigureFont(style_.figureSize), figure, inner.width(),
                                                  style_.figureMinScale, true);
        const TextFit::Line caption =
            TextFit::line(innerCaptionFont(), *style_.innerCaption, inner.width(), 0.6);
        const double vh = QFontMetricsF(value.font).height();
        const double ch = QFontMetricsF(caption.font).height();
        const double top = inner.center().y() - (vh + ch) / 2;
        p.setFont(value.font);
        p.setPen(Palette::text());
        Fonts::drawTabular(p, QRectF(inner.left(), top, inner.width(), vh), Qt::AlignHCenter, value.text);
        p.setFont(caption.font);
        p.setPen(Palette::tertiary());
        // The box is 4 wider on each side than the width the caption was fitted to, so a line that
        // just fits has room to spare.
        p.drawText(QRectF(inner.left() - 4, top + vh, inner.width() + 8, ch),
                   Qt::AlignCenter | Qt::TextSingleLine, caption.text);
    } else {
        p.setFont(ringFigureFont(style_.figureSize));
        p.setPen(Palette::text());
        Fonts::drawTabular(p, ring, Qt::AlignHCenter, figure);
    }

    if (label_) {
        p.setFont(captionFont());
        p.setPen(Palette::tertiary());
        // QRectF::bottom is the true lower edge, without the off-by-one of QRect, so the gap is
        // exactly kCaptionSpacing.
        const double top = ring.bottom() + kCaptionSpacing;
        p.drawText(QRectF(0, top, width(), height() - top), Qt::AlignHCenter | Qt::AlignTop,
                   label_->toUpper());
    }
}

// MARK: Sparkline

Sparkline::Sparkline(std::vector<double> values, QColor color, bool fill, double lineWidth, QWidget* parent)
    : Component(parent), values_(std::move(values)), color_(color), fill_(fill), lineWidth_(lineWidth),
      drawn_(0) {
    setPressStyle(PressStyle::none());
    drawn_.setOnChange([this] { update(); });
}

void Sparkline::setValues(std::vector<double> values) {
    values_ = std::move(values);
    update(); // redrawn at once, no new entrance
}

void Sparkline::showEvent(QShowEvent*) {
    if (appeared_) return;
    appeared_ = true;
    // The same number uncovers the line along its length and fades in the area under it.
    drawn_.animateTo(1, 0.8);
}

std::vector<QPointF> Sparkline::points(const std::vector<double>& values, double w, double h) {
    // One value makes no line, and it would make the n - 1 below zero.
    if (values.size() < 2) return {};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // Keeps the division defined when all values are equal; such a series is drawn as a flat line
    // at the bottom, at h - 2.
    const double range = std::max(*hi - *lo, 0.0001);
    const double n = double(values.size());
    std::vector<QPointF> out;
    out.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // The scale leaves 2 free at top and bottom for the stroke. The values 1, 3, 2 in 100 by
        // 40 give the points (0, 38), (50, 2) and (100, 20).
        out.emplace_back(double(i) * w / (n - 1), (h - 2) - (values[i] - *lo) / range * (h - 4));
    }
    return out;
}

// Cuts the line by its length and not by x, so the tip moves at an even pace over steep and flat
// stretches. With segments of 30 and 50 and drawn at 0.5, 40 is to be spent: the first segment
// whole, then 10 / 50 = 0.2 of the second.
QPainterPath Sparkline::trimmedLine(const std::vector<QPointF>& pts, double drawn) {
    QPainterPath line;
    if (pts.empty()) return line;
    line.moveTo(pts[0]);
    double total = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        total += QLineF(pts[i - 1], pts[i]).length();
    double left = total * clamp01(drawn);
    for (size_t i = 1; i < pts.size() && left > 0; ++i) {
        const QLineF seg(pts[i - 1], pts[i]);
        // A segment of length 0 always takes this branch, so the division below never has a zero
        // divisor.
        if (seg.length() <= left) {
            line.lineTo(pts[i]);
            left -= seg.length();
        } else {
            line.lineTo(seg.pointAt(left / seg.length()));
            left = 0;
        }
    }
    return line;
}

void Sparkline::paint(QPainter& p) {
    const double w = width(), h = height();
    const auto pts = points(values_, w, h);
    if (pts.empty()) return;
    const double drawn = clamp01(drawn_.value());

    const QPainterPath line = trimmedLine(pts, drawn);
    QPainterPath area;
    if (fill_) {
        // The area is built from all the points, not the trimmed line: it shows its full shape
        // throughout the entrance and only its opacity grows.
        area.moveTo(pts.front().x(), h);
        for (const QPointF& pt : pts)
            area.lineTo(pt);
        area.lineTo(pts.back().x(), h);
        area.closeSubpath();
    }
    auto draw = [&](QPainter& painter) {
        if (fill_) {
            QLinearGradient g(0, 0, 0, h);
            g.setColorAt(0, Theme::withOpacity(color_, 0.35));
            g.setColorAt(1, Theme::withOpacity(color_, 0));
            painter.save();
            // Multiplied into the painter's current opacity, so a fade applied from outside still
            // holds.
            painter.setOpacity(painter.opacity() * drawn);
            painter.setPen(Qt::NoPen);
            painter.setBrush(g);
            painter.drawPath(area);
            painter.restore();
        }
        painter.setPen(QPen(color_, lineWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        // At 0 the path is just its starting point, with nothing to stroke.
        if (drawn > 0) painter.drawPath(line);
    };
    // Lists the numbers the drawing depends on, the values included, so that a change in any of
    // them gives a different key. The colour is passed separately.
    std::vector<double> key{drawn, w, h, lineWidth_, fill_ ? 1.0 : 0.0};
    key.insert(key.end(), values_.begin(), values_.end());
    glow_.paint(p, QRectF(0, 0, w, h), color_, 5, std::move(key), draw);
    draw(p);
}

// MARK: BarStrip

BarStrip::BarStrip(std::vector<double> values, QColor color, bool highlightLast, QWidget* parent)
    : Component(parent), values_(std::move(values)), color_(color), highlightLast_(highlightLast), grown_(0) {
    setPressStyle(PressStyle::none());
    grown_.setOnChange([this] { update(); });
}

void BarStrip::setValues(std::vector<double> values) {
    values_ = std::move(values);
    // grown_ is left alone: bars that have already risen take their new heights at once.
    update();
}

void BarStrip::showEvent(QShowEvent*) {
    if (appeared_) return;
    appeared_ = true;
    grown_.setTarget(1, kGrowSpring);
}

std::vector<BarStrip::Bar> BarStrip::bars(const std::vector<double>& values, double w, double h, double grown,
                                          bool highlightLast) {
    std::vector<Bar> out;
    if (values.empty()) return out;
    double peak = *std::max_element(values.begin(), values.end());
    // All-zero, negative and NaN peaks end up here, which keeps the division below meaningful.
    if (!(peak >= 0.0001)) peak = 0.0001;
    const double n = double(values.size());
    // Five bars in a width of 100 share what four gaps of 4 leave: 84 / 5 = 16.8 each, so the
    // third starts at 2 * 20.8 = 41.6. When the gaps alone use up the width, the bars get width 0.
    const double barWidth = std::max(0.0, (w - 4 * (n - 1)) / n);
    for (size_t i = 0; i < values.size(); ++i) {
        double bh = values[i] / peak * h * grown;
        // Zero, negative and NaN values still show a stub 3 high, and so does every bar at the
        // start of the entrance.
        if (!(bh >= 3)) bh = 3;
        const double x = double(i) * (barWidth + 4);
        // y grows downwards, so h - bh stands the bar on the bottom edge.
        out.push_back({QRectF(x, h - bh, barWidth, bh), highlightLast && i + 1 == values.size()});
    }
    return out;
}

void BarStrip::paint(QPainter& p) {
    const auto list = bars(values_, width(), height(), grown_.value(), highlightLast_);
    if (list.empty()) return;
    p.setPen(Qt::NoPen);
    for (const Bar& bar : list) {
        if (bar.highlighted) {
            glow_.paint(p, bar.rect, color_, 5,
                        {bar.rect.x(), bar.rect.y(), bar.rect.width(), bar.rect.height()}, [&](QPainter& gp) {
                            gp.setPen(Qt::NoPen);
                            gp.setBrush(Qt::black);
                            gp.drawPath(Shapes::roundedRect(bar.rect, 3));
                        });
        }
        p.setBrush(bar.highlighted ? color_ : Theme::withOpacity(color_, 0.22));
        p.drawPath(Shapes::roundedRect(bar.rect, 3));
    }
}

// MARK: ProgressBar

ProgressBar::ProgressBar(double value, QColor color, double height, QWidget* parent)
    : Component(parent), value_(value), color_(color), barHeight_(height), shown_(0) {
    setPressStyle(PressStyle::none());
    // The widget needs whole pixels but barHeight_ keeps the fraction: a height of 4.5 gives a
    // widget 5 high with a bar of 4.5 in it.
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    shown_.setOnChange([this] { update(); });
    // The bar fills the widget's height: its glow lies outside the widget.
    setGlow(4, [this] { return color_; });
}

void ProgressBar::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    if (appeared_) shown_.animateTo(value_, kChangeDuration);
    update();
}

void ProgressBar::showEvent(QShowEvent*) {
    if (appeared_) return;
    appeared_ = true;
    shown_.animateTo(value_, kEntranceDuration);
}

QRectF ProgressBar::barRect(double width, double height, double shown) {
    // Never narrower than it is high, so the capsule shrinks to a circle at least. At 200 by 6, a
    // value of 0.5 gives 100, while 0.01 would give 2 and is raised to 6; an empty bar shows the
    // same dot.
    return QRectF(0, 0, std::max(height, clamp01(shown) * width), height);
}

void ProgressBar::paint(QPainter& p) {
    const double w = width(), h = barHeight_;
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::track());
    p.drawPath(Shapes::capsule(QRectF(0, 0, w, h)));
    const QRectF bar = barRect(w, h, shown_.value());
    p.setBrush(color_);
    p.drawPath(Shapes::capsule(bar));
}

} // namespace Quorvel
