#include "Quorvel/Tools/Revenue/SalesCharts.h"
#include "Quorvel/Foundation/QtText.h"

#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/Catalogue/ToolCatalogue.h"
#include "QuorvelKit/Revenue/SalesToolFigures.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

QColor goalYellow() {
    return Theme::fromHex(0xFFD60A);
}

// The first `share` of a polyline's length.
QPainterPath trimmed(const std::vector<QPointF>& points, double share) {
    QPainterPath path;
    if (points.empty()) return path;
    path.moveTo(points.front());
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i)
        total += QLineF(points[i - 1], points[i]).length();
    double left = total * std::clamp(share, 0.0, 1.0);
    for (size_t i = 1; i < points.size() && left > 0; ++i) {
        const QLineF segment(points[i - 1], points[i]);
        if (segment.length() <= left) {
            path.lineTo(points[i]);
            left -= segment.length();
        } else {
            path.lineTo(segment.pointAt(left / segment.length()));
            left = 0;
        }
    }
    return path;
}

// The stretch of `line` (a polyline whose x never decreases) that a pen of
// `width` can draw inside `area`, with one more segment on each side so
// that the joins and ends inside look as in the whole line.
QPainterPath nearArea(const QPainterPath& line, const QRectF& area, double width) {
    const int n = line.elementCount();
    const double left = area.left() - width - 1;
    const double right = area.right() + width + 1;
    int first = 0;
    while (first + 1 < n && line.elementAt(first + 1).x < left)
        ++first;
    first = std::max(0, first - 1);
    int last = n - 1;
    while (last - 1 >= 0 && line.elementAt(last - 1).x > right)
        --last;
    last = std::min(n - 1, last + 1);
    if (first == 0 && last == n - 1) return line;
    QPainterPath near;
    near.moveTo(line.elementAt(first).x, line.elementAt(first).y);
    for (int i = first + 1; i <= last; ++i)
        near.lineTo(line.elementAt(i).x, line.elementAt(i).y);
    return near;
}

} // namespace

// MARK: SalesGoalRing

RingGauge::Style SalesGoalRing::style(QString caption) {
    RingGauge::Style style;
    style.figureSize = 14;
    style.figureMinScale = 0.7;
    style.innerCaption = std::move(caption);
    style.glowRadius = 5;
    style.entranceSeconds = kEntranceSeconds;
    style.entranceDelay = kEntranceDelay;
    style.hiddenUpTo = 0.004;
    return style;
}

RingGauge* SalesGoalRing::make(double progress, QColor color, QString caption, QWidget* parent) {
    auto* ring = new RingGauge(progress, std::nullopt, valueText(progress), color, kLineWidth, parent);
    ring->setStyle(style(std::move(caption)));
    ring->setFixedSize(int(kSide), int(kSide));
    ring->setAccessibleName(QStringLiteral("Monthly goal"));
    ring->setAccessibleDescription(accessibleValue(progress));
    return ring;
}

void SalesGoalRing::setProgress(RingGauge& ring, double progress) {
    ring.setCenter(valueText(progress));
    ring.setAccessibleDescription(accessibleValue(progress));
    ring.setValue(progress);
}

QString SalesGoalRing::valueText(double progress) {
    return qs(SalesToolMath::ringValueText(progress));
}

QString SalesGoalRing::accessibleValue(double progress) {
    return qs(SalesTotals::decimal(SalesToolMath::ringPercent(progress))) + QStringLiteral(" percent");
}

// MARK: SalesMonthChart

SalesMonthChart::SalesMonthChart(SalesMonthSummary summary, std::int64_t goal, QColor color, QWidget* parent)
    : QWidget(parent), summary_(std::move(summary)), goal_(goal), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    drawn_.setOnChange([this] { repaintAroundTip(); });
    setAccessibleName(
        QStringLiteral("This month's revenue against last month, with the pace to the month's end"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SalesMonthChart::setData(SalesMonthSummary summary, std::int64_t goal) {
    if (summary == summary_ && goal == goal_) return;
    summary_ = std::move(summary);
    goal_ = goal;
    layersValid_ = false;
    update();
}

// Naming a month builds a formatter: done once a day, not on every frame of
// the draw-in.
const QString& SalesMonthChart::lastMonthLabel() {
    const Date now = Clock::shared().now();
    // A plain comparison of times on each frame; the calendar only when the
    // day is over (or the clock went back).
    if (lastMonthLabel_.isEmpty() || now < lastMonthDay_ || now >= lastMonthDayEnd_) {
        const Calendar& calendar = userCalendar();
        lastMonthLabel_ = lastMonthName(now, calendar);
        lastMonthDay_ = calendar.startOfDay(now);
        lastMonthDayEnd_ = calendar.startOfDay(calendar.addingDays(lastMonthDay_, 1));
    }
    return lastMonthLabel_;
}

// Drawing in moves only the line's tip, rightwards: what changes from one
// frame to the next is the strip between the tip on screen and the new tip,
// widened by the stroke and the glow's fading end. Everything else in the
// chart (and the card under it) stays as drawn.
void SalesMonthChart::repaintAroundTip() {
    if (summary_.cumulative.empty()) return;
    const Scale sc = scale(summary_, goal_, QSizeF(size()));
    const auto points = series(summary_.cumulative, sc);
    const double tip = trimmed(points, drawn()).currentPosition().x();
    if (!paintedTip_) {
        update();
        return;
    }
    const double reach = NeonGlow::tipFadeReach(kGlowRadius) + kLineWidth / 2 + 3; // and the pen's edge
    // The join at the last corner before the old tip was drawn for a line
    // that ended just past it; the longer line draws that corner anew.
    double corner = *paintedTip_;
    for (const QPointF& point : points)
        if (point.x() < *paintedTip_) corner = point.x();
    const double from = std::min({*paintedTip_ - reach, tip - reach, corner - kLineWidth / 2 - 3});
    const double to = std::max(*paintedTip_, tip) + reach;
    GrabbedTransition::updatePart(this, QRectF(from, 0, to - from, height()).toAlignedRect());
}

void SalesMonthChart::showEvent(QShowEvent*) {
    if (appeared_) return;
    appeared_ = true;
    drawn_.animateTo(1, kEntranceSeconds, TimingCurve::easeOut(), kEntranceDelay);
}

double SalesMonthChart::Scale::x(int day) const {
    return 2 + (width - 48) * double(day - 1) / double(span - 1);
}

double SalesMonthChart::Scale::y(double amount) const {
    return 12 + (height - 26) * (1 - amount / top);
}

SalesMonthChart::Scale SalesMonthChart::scale(const SalesMonthSummary& s, std::int64_t goal, QSizeF size) {
    Scale out;
    out.width = size.width();
    out.height = size.height();
    double highest = 1;
    for (double v :
         {double(s.pace), double(goal), double(s.lastMonthTotal.value_or(0)), double(s.monthToDate)})
        highest = std::max(highest, v);
    out.top = 1.08 * highest;
    out.span = s.daysInMonth >= 3 ? s.daysInMonth : 2;
    out.daysInMonth = s.daysInMonth;
    return out;
}

std::vector<QPointF> SalesMonthChart::series(const std::vector<std::int64_t>& totals, const Scale& scale) {
    std::vector<QPointF> out;
    out.reserve(totals.size());
    for (size_t i = 0; i < totals.size(); ++i) {
        const int day = std::min(int(i) + 1, scale.daysInMonth);
        out.emplace_back(scale.x(day), scale.y(double(totals[i])));
    }
    return out;
}

QString SalesMonthChart::lastMonthName(Date now, const Calendar& calendar) {
    const Calendar english(calendar.timeZoneId(), calendar.firstWeekday(), "en_US");
    return qs(english.format(english.addingMonths(now, -1), "MMM"));
}

// The line's glow is blurred once, for the whole line, and shown up to the
// tip while the line draws in: the part past the tip fades out the way the
// glow of the drawn part alone fades around its end (the blur's own soft
// edge), so the draw-in looks the same without a blur on every frame.
void SalesMonthChart::paintLineGlow(
    QPainter& p, const std::vector<QPointF>& points, double tipX,
    const std::function<std::function<void(QPainter&)>(const QPainterPath&)>& stroke) {
    if (!Theme::isNeon()) return;
    const QPainterPath whole = trimmed(points, 1);
    // The whole line's shape: every point of it.
    std::vector<double> key;
    key.reserve(2 * points.size());
    for (const QPointF& point : points) {
        key.push_back(point.x());
        key.push_back(point.y());
    }
    if (drawn() >= 1) {
        glow_.paint(p, QRectF(rect()), color_, kGlowRadius, key, stroke(whole));
        return;
    }
    if (drawn() <= 0) return;
    // The glow's end fades over a band around the tip (NeonGlow::tipFade);
    // left of that band the glow is shown whole, right of it not at all:
    // only the band goes through a layer to fade.
    const double band = NeonGlow::tipFadeReach(kGlowRadius);
    const int from = std::clamp(int(std::floor(tipX - band)), 0, width());
    const int to = std::clamp(int(std::ceil(tipX + band)), from, width());
    if (from > 0) {
        p.save();
        p.setClipRect(QRect(0, 0, from, height()), Qt::IntersectClip);
        glow_.paint(p, QRectF(rect()), color_, kGlowRadius, key, stroke(whole));
        p.restore();
    }
    glowFadeWidth_ = to - from;
    if (to <= from) return;
    const double ratio = devicePixelRatioF();
    QImage layer(QSize(int(std::ceil((to - from) * ratio)), int(std::ceil(height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter lp(&layer);
    lp.translate(-from, 0);
    glow_.paint(lp, QRectF(rect()), color_, kGlowRadius, key, stroke(whole));
    lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    lp.fillRect(QRectF(from, 0, to - from, height()), NeonGlow::tipFade(tipX, kGlowRadius));
    lp.end();
    p.drawImage(QPointF(from, 0), layer);
}

void SalesMonthChart::paintGoalLine(QPainter& p, const Scale& sc) const {
    if (goal_ <= 0) return;
    const double gy = sc.y(double(goal_));
    QPen dash(Theme::withOpacity(goalYellow(), 0.8), 1, Qt::CustomDashLine, Qt::FlatCap);
    dash.setDashPattern({5, 4});
    p.setPen(dash);
    p.drawLine(QPointF(2, gy), QPointF(sc.width - 46, gy));
}

void SalesMonthChart::paintStillLines(QPainter& p, const Scale& sc) const {
    if (!summary_.lastMonthCumulative.empty()) {
        const auto points = series(summary_.lastMonthCumulative, sc);
        QPen dash(Theme::white(0.3), 1.4, Qt::CustomDashLine, Qt::FlatCap);
        dash.setDashPattern({3 / 1.4, 3 / 1.4});
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(points.data(), int(points.size()));
    }
    if (summary_.cumulative.empty()) return;
    const double c = double(summary_.cumulative.back());
    const QPointF today(sc.x(summary_.day), sc.y(c));
    // The pace from today to the month's end.
    QPen pace(color_, 1.5, Qt::CustomDashLine, Qt::RoundCap);
    pace.setDashPattern({1.5 / 1.5, 4 / 1.5});
    p.setPen(pace);
    p.drawLine(today, QPointF(sc.x(summary_.daysInMonth), sc.y(double(summary_.pace))));

    const auto points = series(summary_.cumulative, sc);
    QPainterPath area;
    area.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        area.lineTo(points[i]);
    area.lineTo(sc.x(summary_.day), sc.y(0));
    area.lineTo(2, sc.y(0));
    area.closeSubpath();
    QLinearGradient fill(0, 0, 0, sc.height);
    fill.setColorAt(0, Theme::withOpacity(color_, 0.28));
    fill.setColorAt(1, Theme::withOpacity(color_, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(area);
}

// The words, measured and placed once with the layers: the goal's word,
// last month's name, the pace's figure and the day labels (the 1st,
// "Today" in the middle of the row, the last day).
void SalesMonthChart::placeWords(const Scale& sc) {
    words_ = {};
    const double W = sc.width;
    const double H = sc.height;
    auto around = [](const QPointF& centre, const QString& text, const QFont& font, bool tabular) {
        const QFontMetricsF m(font);
        const double w = tabular ? Fonts::tabularWidth(font, text) : m.horizontalAdvance(text);
        return QRectF(centre.x() - w / 2 - 1, centre.y() - m.height() / 2, w + 2, m.height());
    };
    auto word = [](const QRectF& r, const QString& text, const QFont& font, QColor color, bool tabular) {
        return Word{ShapedText(font, r, tabular ? Qt::AlignHCenter : Qt::AlignCenter, text, tabular), color};
    };
    if (goal_ > 0) {
        const QFont font = Fonts::system(8.5, Fonts::Weight::bold);
        const QString text = QStringLiteral("Goal");
        words_.goal = word(around(QPointF(16, sc.y(double(goal_)) - 7), text, font, false), text, font,
                           goalYellow(), false);
    }
    // Last month's name and the pace's figure both stand at the right edge,
    // at the height their lines end.
    const QFont monthFont = Fonts::system(8.5, Fonts::Weight::semibold);
    const QFont paceFont = Fonts::system(9, Fonts::Weight::bold);
    const bool withMonth = !summary_.lastMonthCumulative.empty();
    const bool withPace = !summary_.cumulative.empty();
    const QString month = withMonth ? lastMonthLabel() : QString();
    const std::string& cur = summary_.currency;
    const QString pace =
        withPace ? qs(RevenueText::compact(summary_.pace, cur, SalesTotals::minorDigits(cur))) : QString();
    QRectF monthRect, paceRect;
    if (withMonth)
        monthRect = around(QPointF(W - 22, sc.y(double(summary_.lastMonthCumulative.back()))), month,
                           monthFont, false);
    if (withPace) paceRect = around(QPointF(W - 22, sc.y(double(summary_.pace))), pace, paceFont, true);
    if (withMonth && withPace) {
        // Lines that end close together (a month on pace to match the last
        // one, or two empty months) would lay one word over the other.
        if (paceRect.center().y() <= monthRect.center().y())
            std::tie(paceRect, monthRect) = apart(paceRect, monthRect, H);
        else
            std::tie(monthRect, paceRect) = apart(monthRect, paceRect, H);
    }
    if (withMonth) words_.lastMonth = word(monthRect, month, monthFont, Palette::tertiary(), false);
    if (withPace) words_.pace = word(paceRect, pace, paceFont, color_, true);
    const QFont labels = Fonts::system(9, Fonts::Weight::semibold);
    const QFontMetricsF m(labels);
    const QRectF row(2, H - 5 - m.height() / 2, W - 48, m.height());
    words_.days[0] = {ShapedText(labels, QRectF(row.left(), row.top(), 30, row.height()), Qt::AlignLeft,
                                 QStringLiteral("1"), false),
                      Palette::tertiary()};
    words_.days[1] = {ShapedText(labels, QRectF(row.right() - 30, row.top(), 30, row.height()),
                                 Qt::AlignRight, QString::number(summary_.daysInMonth), false),
                      Palette::tertiary()};
    words_.days[2] = {ShapedText(labels, row, Qt::AlignHCenter, QStringLiteral("Today"), false),
                      Palette::secondary()};
}

std::pair<QRectF, QRectF> SalesMonthChart::apart(QRectF higher, QRectF lower, double height) {
    constexpr double kGap = 1;
    const bool sideBySide = higher.right() <= lower.left() || lower.right() <= higher.left();
    const double need = higher.bottom() + kGap - lower.top();
    if (sideBySide || need <= 0) return {higher, lower};
    higher.translate(0, -need / 2);
    lower.translate(0, need / 2);
    // Both stay inside the chart: one pushed past an edge takes the other
    // along.
    if (lower.bottom() > height) {
        const double over = lower.bottom() - height;
        lower.translate(0, -over);
        higher.translate(0, -over);
    }
    if (higher.top() < 0) {
        const double over = -higher.top();
        higher.translate(0, over);
        lower.translate(0, over);
    }
    return {higher, lower};
}

void SalesMonthChart::Word::paint(QPainter& p, const QRectF& area) const {
    if (text.isEmpty() || !text.rect().adjusted(-3, -3, 3, 3).intersects(area)) return;
    p.setPen(color);
    text.paint(p);
}

void SalesMonthChart::paintEvent(QPaintEvent* event) {
    // While the line draws in only a strip is repainted: what lies wholly
    // outside it is not drawn at all.
    const QRectF area = event->rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Scale sc = scale(summary_, goal_, QSizeF(size()));

    // The dashed lines and the area under the line stay still while the
    // line draws in: they are drawn once into two layers (one under the
    // goal's word, one over it) and placed on every frame, and the words
    // are measured once. The words themselves are drawn on every frame:
    // text drawn into a clear layer is blended without the screen's gamma
    // and would look thinner.
    const double ratio = devicePixelRatioF();
    const QString month = summary_.lastMonthCumulative.empty() ? QString() : lastMonthLabel();
    if (!layersValid_ || layersSize_ != size() || layersRatio_ != ratio || layersLook_ != Theme::current() ||
        layersMonth_ != month) {
        const QSizeF layer(sc.width, sc.height);
        layerUnder_ = KeptPicture::draw(layer, ratio, [&](QPainter& q) { paintGoalLine(q, sc); });
        layerOver_ = KeptPicture::draw(layer, ratio, [&](QPainter& q) { paintStillLines(q, sc); });
        placeWords(sc);
        layersValid_ = true;
        layersSize_ = size();
        layersRatio_ = ratio;
        layersLook_ = Theme::current();
        layersMonth_ = month;
        ++stillRenders_;
    }
    p.drawImage(QPointF(0, 0), layerUnder_);
    words_.goal.paint(p, area);
    p.drawImage(QPointF(0, 0), layerOver_);
    words_.lastMonth.paint(p, area);

    if (!summary_.cumulative.empty()) {
        const QPointF today(sc.x(summary_.day), sc.y(double(summary_.cumulative.back())));
        const auto points = series(summary_.cumulative, sc);
        const QPainterPath line = trimmed(points, drawn());
        paintedTip_ = line.currentPosition().x();
        auto stroke = [&](const QPainterPath& path) {
            return [&color = color_, &path](QPainter& q) {
                QPen pen(color, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
                q.setPen(pen);
                q.setBrush(Qt::NoBrush);
                q.drawPath(path);
            };
        };
        paintLineGlow(p, points, line.currentPosition().x(), stroke);
        stroke(nearArea(line, area, kLineWidth))(p);

        if (QRectF(today - QPointF(5, 5), QSizeF(10, 10)).intersects(area)) {
            p.setPen(QPen(color_, 2));
            p.setBrush(Qt::white);
            p.drawEllipse(today, 3.5, 3.5);
        }
        words_.pace.paint(p, area);
    }
    for (const Word& word : words_.days)
        word.paint(p, area);
}

// MARK: SalesBarChart

SalesBarChart::SalesBarChart(std::vector<SalesDay> days, std::string currency, QColor color, bool sample,
                             QWidget* parent)
    : QWidget(parent), days_(std::move(days)), currency_(std::move(currency)), color_(color), sample_(sample),
      faint_(0.26), readoutOpacity_(0) {
    faint_.setOnChange([this] { update(); });
    readoutOpacity_.setOnChange([this] { update(); });
    // A fade is no motion: it runs under Reduce Motion too.
    readoutOpacity_.setMovesUnderReduceMotion(true);
    setMouseTracking(true);
    setAccessibleName(sample_ ? QStringLiteral("Sample revenue chart") : QStringLiteral("Revenue by day"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    makeBars();
}

void SalesBarChart::makeBars() {
    heights_.clear();
    highlights_.clear();
    const int n = int(days_.size());
    const int highlighted = hover_ && *hover_ < n ? *hover_ : n - 1;
    for (int i = 0; i < n; ++i) {
        auto value = std::make_unique<SpringValue>(grown_ ? 1.0 : 0.0);
        value->setOnChange([this] { update(); });
        heights_.push_back(std::move(value));
        auto highlight = std::make_unique<SpringValue>(i == highlighted ? 1.0 : 0.0);
        highlight->setOnChange([this] { update(); });
        highlights_.push_back(std::move(highlight));
    }
    setAccessibleDescription(accessibleValue());
}

double SalesBarChart::highlightShare(int index) const {
    if (index < 0 || index >= int(highlights_.size())) return 0;
    return highlights_[size_t(index)]->value();
}

void SalesBarChart::setDays(std::vector<SalesDay> days) {
    if (days == days_) return;
    days_ = std::move(days);
    makeBars();
    if (hover_ && *hover_ >= int(days_.size())) hover_.reset();
    update();
}

double SalesBarChart::grownShare(int index) const {
    if (index < 0 || index >= int(heights_.size())) return 0;
    return heights_[size_t(index)]->value();
}

double SalesBarChart::growthDelay(int index, int count) {
    return index * (count >= 15 ? 0.014 : 0.045);
}

void SalesBarChart::showEvent(QShowEvent*) {
    if (grown_) return;
    grown_ = true;
    const int n = int(heights_.size());
    for (int i = 0; i < n; ++i)
        heights_[size_t(i)]->setTarget(1, kGrowSpring, growthDelay(i, n));
}

double SalesBarChart::Plot::y(double value) const {
    return fullHeight - height * value / top;
}

QRectF SalesBarChart::Plot::barRect(int index, double share) const {
    const double h = std::max(3.0, height * values[size_t(index)] / top * std::clamp(share, 0.0, 1.0));
    const double x = cellCentre(index) - bar / 2;
    return QRectF(x, fullHeight - h, bar, h);
}

double SalesBarChart::Plot::cellCentre(int index) const {
    return cell / 2 + index * (cell + spacing);
}

int SalesBarChart::Plot::hoverIndex(double x) const {
    const int n = std::max<int>(1, int(values.size()));
    const double q = std::trunc(x / (cell + spacing));
    if (!std::isfinite(q)) return 0;
    return int(std::clamp(q, 0.0, double(n - 1)));
}

QPointF SalesBarChart::Plot::readoutCentre(int index) const {
    const double cx = cellCentre(index);
    const double top = y(values[size_t(index)]);
    return QPointF(std::min(std::max(cx, 80.0), width - 80), std::max(top - 13, 9.0));
}

SalesBarChart::Plot SalesBarChart::plot(const std::vector<SalesDay>& days, const std::string& currency,
                                        QSizeF size) {
    Plot out;
    out.width = size.width();
    out.fullHeight = size.height();
    double sum = 0;
    double top = 0;
    for (const SalesDay& day : days) {
        const auto it = day.totals.find(currency);
        double v = SalesDaily::major(it == day.totals.end() ? 0 : it->second, currency);
        if (!std::isfinite(v) || v < 0) v = 0;
        out.values.push_back(v);
        sum += v;
        top = std::max(top, v);
    }
    out.top = std::max(top, 0.0001);
    out.average = days.empty() ? 0 : sum / double(days.size());
    out.spacing = days.size() >= 15 ? 3 : 7;
    const double n = double(std::max<size_t>(1, days.size()));
    out.cell = std::max(2.0, (out.width - (n - 1) * out.spacing) / n);
    out.bar = std::min(30.0, out.cell);
    out.height = std::max(10.0, out.fullHeight - kHeadroom);
    return out;
}

std::vector<QString> SalesBarChart::labels(const std::vector<SalesDay>& days, const Calendar& calendar) {
    std::vector<QString> out;
    if (days.empty()) return out;
    if (days.size() <= 7) {
        for (size_t i = 0; i + 1 < days.size(); ++i)
            out.push_back(qs(calendar.format(days[i].day, "EEE")));
        out.push_back(QStringLiteral("Today"));
        return out;
    }
    out.push_back(qs(calendar.format(days.front().day, "MMMd")));
    out.push_back(days.size() >= 16 ? qs(calendar.format(days[days.size() / 2].day, "MMMd")) : QString());
    out.push_back(QStringLiteral("Today"));
    return out;
}

std::vector<QString> SalesBarChart::readout(const SalesDay& day, const std::string& currency,
                                            const Calendar& calendar) {
    const auto it = day.totals.find(currency);
    return {qs(calendar.format(day.day, "EEEMMMd")),
            qs(SalesTotals::format(it == day.totals.end() ? 0 : it->second, currency)),
            QStringLiteral("\u00B7 ") + QString::number(day.paid) + QStringLiteral(" paid")};
}

QString SalesBarChart::accessibleValue() const {
    if (days_.empty()) return QString();
    const auto it = days_.back().totals.find(currency_);
    return QStringLiteral("Today ") +
           qs(SalesTotals::format(it == days_.back().totals.end() ? 0 : it->second, currency_));
}

QRectF SalesBarChart::plotRect() const {
    return QRectF(0, 0, width(), std::max(0.0, height() - kGap - kLabelHeight));
}

void SalesBarChart::setHover(std::optional<int> index) {
    if (index == hover_) return;
    hover_ = index;
    const int n = int(days_.size());
    const int highlighted = hover_ && *hover_ < n ? *hover_ : n - 1;
    for (int i = 0; i < n; ++i)
        highlights_[size_t(i)]->setTarget(i == highlighted ? 1 : 0, Motion::kPress);
    faint_.setTarget(hover_ ? 0.18 : 0.26, Motion::kPress);
    const bool shows = hover_ && *hover_ >= 0 && *hover_ < n;
    if (shows) shownReadout_ = hover_;
    readoutOpacity_.setTarget(shows ? 1 : 0, Motion::kPress);
    update();
}

void SalesBarChart::mouseMoveEvent(QMouseEvent* event) {
    const QRectF area = plotRect();
    if (!area.contains(event->position())) {
        setHover(std::nullopt);
        return;
    }
    setHover(plot(days_, currency_, area.size()).hoverIndex(event->position().x()));
}

void SalesBarChart::leaveEvent(QEvent*) {
    setHover(std::nullopt);
}

// The lit bar's glow. The blur is made for the grown bar, on whole
// pixels around it; a bar still growing shows the grown bar's glow in two
// pieces: the top one moved down to the bar's top, the bottom one where it
// is. Far enough from both ends the glow of an upright bar is the same on
// every row, so a bar that is tall enough for the two ends' glows not to
// meet glows as if blurred on its own; a shorter one is blurred on its own.
void SalesBarChart::paintBarGlow(QPainter& p, const Plot& pl, int index, const QRectF& bar) {
    if (!Theme::isNeon()) return;
    const QColor color = Theme::withOpacity(color_, 0.7);
    const double corner = std::min(pl.bar / 2, 5.0);
    auto glowOf = [&](const QRectF& shape, const QRectF& bounds) {
        glow_.paint(p, bounds, color, kGlowRadius,
                    {shape.x() - bounds.x(), shape.y() - bounds.y(), shape.width(), shape.height(), corner},
                    [shape, corner, fill = color_](QPainter& q) {
                        q.setPen(Qt::NoPen);
                        q.setBrush(fill);
                        q.drawPath(Shapes::roundedRect(shape, corner));
                    });
    };
    const QRectF grown = pl.barRect(index, 1);
    const QRectF grownBounds(grown.toAlignedRect());
    const double flatFrom = NeonGlow::reach(kGlowRadius) + corner + 1;
    if (std::min(bar.height(), grown.height()) < 2 * flatFrom) {
        glowOf(bar, QRectF(bar.toAlignedRect()));
        return;
    }
    // Whole pixels: the pieces are the blurred image moved, never resampled.
    const double drop = std::round(bar.top() - grown.top());
    if (drop == 0) {
        glowOf(grown, grownBounds);
        return;
    }
    const double margin = NeonGlow::reach(kGlowRadius);
    const QRectF reach =
        grownBounds.united(grownBounds.translated(0, drop)).adjusted(-margin, -margin, margin, margin);
    const double split = std::round(bar.center().y());
    p.save();
    p.setClipRect(QRectF(reach.left(), reach.top(), reach.width(), split - reach.top()), Qt::IntersectClip);
    glowOf(grown.translated(0, drop), grownBounds.translated(0, drop));
    p.restore();
    p.save();
    p.setClipRect(QRectF(reach.left(), split, reach.width(), reach.bottom() - split), Qt::IntersectClip);
    glowOf(grown, grownBounds);
    p.restore();
}

void SalesBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = plotRect();
    const Plot pl = plot(days_, currency_, area.size());
    const int n = int(days_.size());

    if (pl.average > 0) {
        QPen dash(Theme::white(0.2), 1, Qt::CustomDashLine);
        dash.setDashPattern({3, 3});
        p.setPen(dash);
        p.drawLine(QPointF(0, pl.y(pl.average)), QPointF(pl.width, pl.y(pl.average)));
    }

    const int highlighted = hover_ && *hover_ < n ? *hover_ : n - 1;
    for (int i = 0; i < n; ++i) {
        const QRectF bar = pl.barRect(i, grownShare(i));
        const QPainterPath shape = Shapes::roundedRect(bar, std::min(pl.bar / 2, 5.0));
        p.setPen(Qt::NoPen);
        const double lit = std::clamp(highlightShare(i), 0.0, 1.0);
        // The faint fill gives way to the gradient as a bar lights up.
        if (lit < 1) {
            p.setBrush(Theme::withOpacity(color_, faint_.value() * (1 - lit)));
            p.drawPath(shape);
        }
        if (lit <= 0) continue;
        p.save();
        p.setOpacity(lit);
        if (i == highlighted && !sample_) paintBarGlow(p, pl, i, bar);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, color_);
        g.setColorAt(1, Theme::withOpacity(color_, 0.55));
        p.setBrush(g);
        p.drawPath(shape);
        p.restore();
    }

    if (pl.average > 0) {
        const QFont font = Fonts::system(8, Fonts::Weight::bold);
        const QFontMetricsF m(font);
        const QSizeF pill(m.horizontalAdvance(QStringLiteral("avg")) + 8, m.height() + 2);
        const QRectF r(12 - pill.width() / 2, pl.y(pl.average) - pill.height() / 2, pill.width(),
                       pill.height());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.75 * 255)));
        p.drawPath(Shapes::capsule(r));
        p.setFont(font);
        p.setPen(Palette::secondary());
        p.drawText(r, Qt::AlignCenter, QStringLiteral("avg"));
    }

    // Labels under the plot.
    const Calendar& calendar = userCalendar();
    const std::vector<QString> texts = labels(days_, calendar);
    const QFont labelFont = Fonts::system(9, Fonts::Weight::semibold);
    p.setFont(labelFont);
    const QRectF row(0, area.bottom() + kGap, width(), kLabelHeight);
    if (n <= 7) {
        for (int i = 0; i < int(texts.size()); ++i) {
            const QRectF cell(pl.cellCentre(i) - pl.cell / 2, row.top(), pl.cell, row.height());
            p.setPen(i + 1 == int(texts.size()) ? Palette::secondary() : Palette::tertiary());
            const TextFit::Line line = TextFit::line(labelFont, texts[size_t(i)], cell.width());
            p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, line.text);
        }
    } else if (texts.size() == 3) {
        p.setPen(Palette::tertiary());
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, texts[0]);
        p.drawText(row, Qt::AlignHCenter | Qt::AlignVCenter, texts[1]);
        p.setPen(Palette::secondary());
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, texts[2]);
    }

    if (shownReadout_ && *shownReadout_ >= 0 && *shownReadout_ < n && readoutOpacity_.value() > 0.001) {
        p.setOpacity(std::clamp(readoutOpacity_.value(), 0.0, 1.0));
        const std::vector<QString> parts = readout(days_[size_t(*shownReadout_)], currency_, calendar);
        const QFont font = Fonts::system(10.5, Fonts::Weight::semibold);
        const QFontMetricsF m(font);
        double w = 16 + 10;
        for (const QString& part : parts)
            w += Fonts::tabularWidth(font, part);
        const double h = m.height() + 6;
        const QPointF c = pl.readoutCentre(*shownReadout_);
        const QRectF pill(c.x() - w / 2, c.y() - h / 2, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.4 * 255)));
        p.drawPath(Shapes::capsule(pill.translated(0, 2).adjusted(-1, -1, 1, 1)));
        p.setBrush(Qt::white);
        p.drawPath(Shapes::capsule(pill));
        p.setFont(font);
        double x = pill.left() + 8;
        const QColor inks[3] = {QColor(0, 0, 0, 153), QColor(Qt::black), QColor(0, 0, 0, 153)};
        for (size_t i = 0; i < parts.size(); ++i) {
            const double pw = Fonts::tabularWidth(font, parts[i]);
            p.setPen(inks[i]);
            Fonts::drawTabular(p, QRectF(x, pill.top(), pw + 1, pill.height()), Qt::AlignLeft, parts[i]);
            x += pw + 5;
        }
    }
}

} // namespace Quorvel
