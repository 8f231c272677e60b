#include "Quorvel/Tools/System/SystemTool.h"
#include "Quorvel/Design/Widgets/WidgetCard.h"
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Widgets/Gauges.h"
#include "Quorvel/Tools/System/KeepAwakeControl.h"
#include "Quorvel/Tools/System/SystemMonitor.h"
#include "Quorvel/Tools/System/SystemTexts.h"
#include "QuorvelKit/Agents/AILimitText.h"
#include "QuorvelKit/System/SystemReading.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using namespace QuorvelKit;

namespace {

const QColor red = Palette::down();

// The cards are drawn again on every frame of an entrance or a glide with
// the same texts: their cuts and layouts are kept rather than shaped anew.
void text(QPainter& p, const QRectF& r, const QString& s, const QFont& f, const QColor& c,
          int align = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(f);
    p.setPen(c);
    LaidOutText::draw(p, r, align, LaidOutText::elided(p, s, Qt::ElideRight, r.width()));
}

QFont caps(double size) {
    return Fonts::system(size, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
}

// The arc a gauge ring draws for `value`, in the painter's 1/16 degrees:
// two values with the same span draw the same pixels.
int ringSpan(double value) {
    const double f = std::clamp(std::isnan(value) ? 0.0 : value, 0.0, 1.0);
    return f > 0 ? int(std::round(f * 360 * 16)) : -1;
}

void ringTrack(QPainter& p, const QRectF& r, double lineWidth) {
    const QRectF inner = r.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::track(), lineWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(inner);
}

void ringArc(QPainter& p, const QRectF& r, double value, const QColor& color, double lineWidth) {
    if (const int span = ringSpan(value); span >= 0) {
        const QRectF inner = r.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(inner, 90 * 16, -span);
    }
}

void ring(QPainter& p, const QRectF& r, double value, const QColor& color, double lineWidth) {
    ringTrack(p, r, lineWidth);
    ringArc(p, r, value, color, lineWidth);
}

// Whether `p` draws `r` on whole device pixels, at a pixel ratio of its own
// scale: a picture kept at that ratio then lands on the very same pixels.
bool onWholePixels(const QPainter& p, const QRectF& r) {
    const QTransform to = p.deviceTransform();
    const double ratio = to.m11();
    const QRectF d = to.mapRect(r);
    const auto whole = [](double v) { return v == std::round(v); };
    return to.type() <= QTransform::TxScale && ratio > 0 && to.m22() == ratio && whole(d.left()) &&
           whole(d.top()) && whole(d.width()) && whole(d.height());
}

// A card of the tool: background and padding, content painted by `body`.
// The body is told which part of the card is being repainted, so a frame
// of one figure's motion lays out nothing else.
class Card : public QWidget {
public:
    using Body = std::function<void(QPainter&, const QRectF&, const QRectF&)>;
    Card(std::function<QColor()> tint, Body body, QWidget* parent)
        : QWidget(parent), tint_(std::move(tint)), body_(std::move(body)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Where the body paints.
    QRectF content() const { return QRectF(rect()).adjusted(12, 12, -12, -12); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CardBackground::paint(p, QRectF(rect()), tint_(), 0);
        body_(p, content(), QRectF(event->rect()));
    }

private:
    std::function<QColor()> tint_;
    Body body_;
};

using Series = std::vector<std::pair<std::vector<double>, QColor>>;

// How far the charts' neon glow reaches (its radius).
constexpr double kChartGlowRadius = 4;

// While the lines draw in, the chart's glow is the glow of the whole drawn
// chart, blurred once and shown up to the lines' tip: past the tip it
// fades the way the glow of the drawn part alone fades around its end (the
// blur's own soft edge). So a draw-in blurs once instead of on every frame,
// and once drawn the chart keeps that same blur.
void paintDrawingGlow(QPainter& p, const QRectF& r, const QColor& color, std::vector<double> key, double tipX,
                      NeonGlow& glow, const std::function<void(QPainter&)>& paintWhole) {
    const double reach = NeonGlow::reach(kChartGlowRadius);
    const QRect area = r.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    // The glow's end fades over a band around the tip (NeonGlow::tipFade):
    // left of it the glow is shown whole, right of it not at all, and only
    // the band goes through a layer to fade. The band depends on the tip
    // alone, so a frame that repaints a strip draws the same pixels as one
    // that repaints the whole chart.
    const double band = NeonGlow::tipFadeReach(kChartGlowRadius);
    const int from = std::clamp(int(std::floor(tipX - band)), area.left(), area.left() + area.width());
    const int to = std::clamp(int(std::ceil(tipX + band)), from, area.left() + area.width());
    if (from > area.left()) {
        p.save();
        p.setClipRect(QRect(area.left(), area.top(), from - area.left(), area.height()), Qt::IntersectClip);
        glow.paint(p, r, color, kChartGlowRadius, key, paintWhole);
        p.restore();
    }
    if (to <= from) return;
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage layer(QSize(int(std::ceil((to - from) * ratio)), int(std::ceil(area.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter lp(&layer);
    lp.translate(-from, -area.top());
    glow.paint(lp, r, color, kChartGlowRadius, std::move(key), paintWhole);
    lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    lp.fillRect(QRectF(from, area.top(), to - from, area.height()),
                NeonGlow::tipFade(tipX, kChartGlowRadius));
    lp.end();
    p.drawImage(QPointF(from, area.top()), layer);
}

// The grid, then each series' area (faded in with `drawn`) and its line
// (drawn in from the left to `drawn` of its length); under the neon look
// the whole chart glows in the first series' colour.
void lineChart(QPainter& p, const QRectF& r, const Series& series, double ceiling, bool fill, double drawn,
               NeonGlow& glow) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const double w = r.width(), h = r.height();
    drawn = std::clamp(drawn, 0.0, 1.0);
    std::vector<std::vector<QPointF>> points;
    for (const auto& [values, color] : series)
        points.push_back(SystemTool::chartPoints(values, ceiling, w, h));
    const auto draw = [&](QPainter& painter, double amount) {
        painter.save();
        painter.translate(r.topLeft());
        painter.setPen(QPen(Theme::white(0.06), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (int i = 0; i < 3; ++i)
            painter.drawLine(QPointF(0, i * 0.5 * h), QPointF(w, i * 0.5 * h));
        for (std::size_t s = 0; s < series.size(); ++s) {
            const auto& pts = points[s];
            const QColor& color = series[s].second;
            if (pts.size() < 2) continue;
            if (fill) {
                QPainterPath area(QPointF(pts.front().x(), h));
                for (const auto& pt : pts)
                    area.lineTo(pt);
                area.lineTo(QPointF(pts.back().x(), h));
                area.closeSubpath();
                QLinearGradient g(0, 0, 0, h);
                g.setColorAt(0, Theme::withOpacity(color, 0.32));
                g.setColorAt(1, Theme::withOpacity(color, 0));
                painter.save();
                painter.setOpacity(painter.opacity() * amount);
                painter.fillPath(area, g);
                painter.restore();
            }
            if (amount > 0)
                painter.strokePath(Sparkline::trimmedLine(pts, amount),
                                   QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        painter.restore();
    };
    const QColor glowColor = series.empty() ? QColor(Qt::white) : series.front().second;
    // The glow's shape is the whole drawn chart's, during the draw-in too.
    std::vector<double> key{1.0, w, h, ceiling};
    for (const auto& [values, color] : series)
        key.insert(key.end(), values.begin(), values.end());
    const auto whole = [&](QPainter& painter) { draw(painter, 1); };
    if (drawn >= 1) {
        glow.paint(p, r, glowColor, kChartGlowRadius, std::move(key), whole);
    } else if (drawn > 0 && Theme::isNeon()) {
        double tipX = r.left();
        for (const auto& pts : points)
            if (pts.size() >= 2)
                tipX = std::max(tipX, r.left() + Sparkline::trimmedLine(pts, drawn).currentPosition().x());
        paintDrawingGlow(p, r, glowColor, std::move(key), tipX, glow, whole);
    }
    draw(p, drawn);
}

constexpr double kGaugeLineWidth = 6;

// Where a gauge card (content `r`) draws its ring, its text column and its
// rolling figure; painting and the repaints of one gauge's motion share them.
QRectF gaugeRingRect(const QRectF& r) {
    const double side = std::max(10.0, r.height() - 4);
    return QRectF(r.left(), r.top() + (r.height() - side) / 2, side, side);
}
QRectF gaugeColumn(const QRectF& r) {
    const double x = gaugeRingRect(r).right() + 12;
    return QRectF(x, r.top(), r.right() - x, r.height());
}
constexpr double kGaugeBlock = 12 + 3 + 24 + 3 + 13 + 3 + 13;
QRectF gaugeFigureRect(const QRectF& r) {
    const QRectF col = gaugeColumn(r);
    return QRectF(col.left(), col.top() + (col.height() - kGaugeBlock) / 2 + 15, col.width(), 24);
}
QFont gaugeFigureFont() {
    return Fonts::system(20, Fonts::Weight::bold, Fonts::Design::rounded);
}
QFont historyFigureFont() {
    return Fonts::system(24, Fonts::Weight::bold, Fonts::Design::rounded);
}
QFont batteryFigureFont() {
    return Fonts::system(22, Fonts::Weight::bold, Fonts::Design::rounded);
}
// The strip a rolling figure in `rect` may draw in: its characters travel
// up to half the roll's distance above and below it, and the figure may run
// past a column that elides the other lines.
QRect rollBand(const QRectF& rect, const QFont& font, double right) {
    const double spill = QFontMetricsF(font).height() * 0.45 / 2 + 2;
    return QRectF(rect.left() - 2, rect.top() - spill, right - rect.left() + 4, rect.height() + 2 * spill)
        .toAlignedRect();
}
QRectF historyFigureRect(const QRectF& r) {
    return QRectF(r.left(), r.top() + 18, r.width(), 28);
}
QRectF batteryFigureRect(const QRectF& r) {
    return QRectF(r.left(), r.top() + 16, r.width(), 24);
}
// The centre of the live dot after the "CPU HISTORY" caption.
QPointF liveDotCentre(const QRectF& r) {
    const double textW = LaidOutText::advance(caps(10), QStringLiteral("CPU HISTORY"));
    return QPointF(r.left() + 18 + textW + 6 + 2.5, r.top() + 6);
}
// The chart of the history and network cards: from `top` to the bottom.
QRectF chartRect(const QRectF& r, double top) {
    return QRectF(r.left(), top, r.width(), r.bottom() - top);
}
QRectF contentOf(const QWidget* card) {
    return QRectF(card->rect()).adjusted(12, 12, -12, -12);
}
// The history card's chart, under its caption and figure rows; the network
// card's, under its caption and rates rows (`r`: the card's content).
QRectF historyChartRect(const QRectF& r) {
    return chartRect(r, r.top() + 18 + 34);
}
QRectF networkChartRect(const QRectF& r) {
    return chartRect(r, r.top() + 18 + 22);
}
// The network chart's lines (down, then up) and the rate its top stands for.
struct NetworkLines {
    std::vector<double> down, up;
    double ceiling = 50'000;
};
NetworkLines networkLines(const SystemMonitor& m) {
    NetworkLines l;
    l.down = m.netDownHistory().size() >= 2 ? m.netDownHistory() : std::vector<double>{0, 0};
    l.up = m.netUpHistory().size() >= 2 ? m.netUpHistory() : std::vector<double>{0, 0};
    for (double v : l.down)
        l.ceiling = std::max(l.ceiling, v);
    for (double v : l.up)
        l.ceiling = std::max(l.ceiling, v);
    return l;
}

std::vector<double> orFallback(const std::vector<double>& history, double last) {
    return history.size() >= 2 ? history : std::vector<double>{0, last};
}

} // namespace

// The track under a gauge's arc stands still while the ring fills in (and
// while a transition draws the card again on each frame): it is stroked
// once for its size, colour and pixel ratio and kept as a picture.
void SystemTool::paintRingTrack(QPainter& p, const QRectF& ringRect, std::size_t index) {
    // The stroke's antialiasing may reach a pixel past the ring's box.
    const QRectF box = ringRect.adjusted(-1, -1, 1, 1);
    if (!onWholePixels(p, box)) {
        ringTrack(p, ringRect, kGaugeLineWidth);
        return;
    }
    const double ratio = p.deviceTransform().m11();
    KeptTrack& kept = ringTracks_[index];
    const QRgb color = Palette::track().rgba();
    if (kept.picture.isNull() || kept.size != box.size() || kept.color != color || kept.ratio != ratio) {
        kept.picture = KeptPicture::draw(box.size(), ratio, [&](QPainter& tp) {
            ringTrack(tp, ringRect.translated(-box.topLeft()), kGaugeLineWidth);
        });
        kept.size = box.size();
        kept.color = color;
        kept.ratio = ratio;
        ++ringTrackDrawings_;
    }
    p.drawImage(box.topLeft(), kept.picture);
}

std::vector<QPointF> SystemTool::chartPoints(const std::vector<double>& values, double ceiling, double w,
                                             double h) {
    std::vector<QPointF> pts;
    const std::size_t n = values.size();
    if (n < 2) return pts;
    const double step = w / std::max(double(n - 1), 39.0);
    const double divisor = std::max(ceiling, 0.0001);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = w - double(n - 1 - i) * step;
        double e = values[i] / divisor;
        if (!(e > 0)) e = 0;
        if (e > 1) e = 1;
        pts.emplace_back(x, (h - 1) - e * (h - 3));
    }
    return pts;
}

SystemTool::SystemTool(SystemMonitor& monitor, KeepAwake& keep, QColor accent, int cores, QWidget* parent)
    : QWidget(parent), monitor_(monitor) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    topRow_ = new QWidget(this);
    auto* top = new QHBoxLayout(topRow_);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(10);
    column->addWidget(topRow_);
    column->addLayout(bottom, 1);

    SystemMonitor* m = &monitor;
    struct Gauge {
        const char* title;
        Symbol symbol;
        std::function<double()> fraction;
        std::function<QColor()> color;
        std::function<std::pair<QString, QString>()> lines;
    };
    const Gauge gauges[] = {
        {"CPU", "cpu", [m] { return m->reading().cpu; }, [accent] { return accent; },
         [m, cores] {
             return std::pair{QString::number(cores) + QStringLiteral(" cores"),
                              SystemTexts::loadWord(m->reading().cpu)};
         }},
        {"Memory", "memorychip",
         [m] { return SystemTexts::memoryFraction(m->reading().memoryUsed, m->reading().memoryTotal); },
         [] { return Theme::accent(ToolID::ask); },
         [m] {
             return std::pair{SystemTexts::gigabytes(m->reading().memoryUsed) + QStringLiteral(" used"),
                              QStringLiteral("of ") + SystemTexts::gigabytes(m->reading().memoryTotal)};
         }},
        {"Disk", "internaldrive",
         [m] { return SystemTexts::diskFraction(m->reading().diskFree, m->reading().diskTotal); },
         [] { return Theme::accent(ToolID::shelf); },
         [m] {
             return std::pair{
                 QString::fromStdString(formatBytes(double(m->reading().diskFree))) + QStringLiteral(" free"),
                 QStringLiteral("of ") + QString::fromStdString(formatBytes(double(m->reading().diskTotal)))};
         }},
    };
    for (int index = 0; index < 3; ++index) {
        const Gauge& g = gauges[index];
        auto colorOf = [g] { return g.fraction() > 0.9 ? red : g.color(); };
        auto* card = new Card(
            colorOf,
            [this, index, g, colorOf](QPainter& p, const QRectF& r, const QRectF& exposed) {
                const auto shows = [&](const QRectF& part) {
                    return exposed.intersects(part.adjusted(-2, -2, 2, 2));
                };
                const QColor c = colorOf();
                const QRectF ringRect = gaugeRingRect(r);
                if (shows(ringRect)) {
                    paintRingTrack(p, ringRect, std::size_t(index));
                    ringArc(p, ringRect, gaugeRings_[std::size_t(index)].value(), c, kGaugeLineWidth);
                    Icons::draw(p, g.symbol, ringRect, 15, Theme::withOpacity(c, 0.9));
                }
                const QRectF col = gaugeColumn(r);
                const double x = col.left();
                double y = col.top() + (col.height() - kGaugeBlock) / 2;
                const QRectF title(x, y, col.width(), 12);
                if (shows(title))
                    text(p, title, QString::fromLatin1(g.title).toUpper(), caps(10), Palette::secondary());
                const QRectF figure = gaugeFigureRect(r);
                if (exposed.intersects(rollBand(figure, gaugeFigureFont(), r.right() + 12))) {
                    p.setPen(Palette::text());
                    gaugeFigures_[std::size_t(index)].paint(p, figure, Qt::AlignLeft, gaugeFigureFont());
                }
                y += 15 + 27;
                const QRectF lines(x, y, col.width(), 13 + 3 + 13);
                if (shows(lines)) {
                    const auto [first, second] = g.lines();
                    text(p, QRectF(x, y, col.width(), 13), first, Fonts::system(10.5), Palette::tertiary());
                    y += 16;
                    text(p, QRectF(x, y, col.width(), 13), second, Fonts::system(10.5), Palette::tertiary());
                }
            },
            topRow_);
        card->setAccessibleName(QString::fromLatin1(g.title));
        gaugeCards_[std::size_t(index)] = card;
        gaugeLines_[std::size_t(index)] = g.lines;
        top->addWidget(card);
        Entrance::appear(card, index);
    }

    auto* history = new Card(
        [accent] { return accent; },
        [this, m, accent](QPainter& p, const QRectF& r, const QRectF& exposed) {
            double y = r.top();
            if (exposed.intersects(QRectF(r.left() - 2, y - 10, r.width() + 4, 12 + 20))) {
                Icons::draw(p, "waveform.path.ecg", QRectF(r.left(), y, 12, 12), 10, accent);
                text(p, QRectF(r.left() + 18, y, 120, 12), QStringLiteral("CPU HISTORY"), caps(10),
                     Palette::secondary());
                // The live dot grows and brightens once as the tool appears.
                const double on = std::clamp(dot_.value(), 0.0, 1.0);
                const QPointF centre = liveDotCentre(r);
                const double d = 5 * dotScale(on);
                const QRectF dot(centre.x() - d / 2, centre.y() - d / 2, d, d);
                const auto drawDot = [&](QPainter& painter) {
                    painter.save();
                    painter.setOpacity(painter.opacity() * dotOpacity(on));
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(accent);
                    painter.drawEllipse(dot);
                    painter.restore();
                };
                dotGlow_.paint(p, dot.adjusted(-1, -1, 1, 1), accent, 4, {on, centre.x(), centre.y()},
                               drawDot);
                drawDot(p);
                text(p, QRectF(r.left(), y, r.width(), 12), QStringLiteral("last 80 s"), Fonts::system(10),
                     Palette::tertiary(), Qt::AlignRight | Qt::AlignVCenter);
            }
            y += 18;
            const auto& reading = m->reading();
            const QFont big = historyFigureFont();
            if (exposed.intersects(rollBand(historyFigureRect(r), big, r.right()))) {
                p.setPen(Theme::isMinimal() ? Palette::text() : accent);
                const double fw = Fonts::tabularWidth(big, cpuFigure_.text()) + 8;
                cpuFigure_.paint(p, QRectF(r.left(), y, std::max(fw - 8, 1.0), 28), Qt::AlignLeft, big);
                const QString summary = QStringLiteral("RAM ") + SystemTexts::gigabytes(reading.memoryUsed) +
                                        QStringLiteral(" of ") + SystemTexts::gigabytes(reading.memoryTotal) +
                                        QStringLiteral(" \u00B7 Disk ") +
                                        QString::fromStdString(formatBytes(double(reading.diskFree))) +
                                        QStringLiteral(" free");
                text(p, QRectF(r.left() + fw, y + 8, r.width() - fw, 16), summary, Fonts::system(10.5),
                     Palette::tertiary());
            }
            const QRectF chart = historyChartRect(r);
            const double reach = NeonGlow::reach(kChartGlowRadius) + 2;
            if (exposed.intersects(chart.adjusted(-reach, -reach, reach, reach)))
                lineChart(p, chart, {{orFallback(m->cpuHistory(), reading.cpu), accent}}, 1.0, true,
                          drawn_.value(), cpuChartGlow_);
        },
        this);
    history->setAccessibleName(QStringLiteral("CPU history"));
    bottom->addWidget(history, 1);
    Entrance::appear(history, 3);

    auto* network = new Card(
        [accent] { return accent; },
        [this, m, accent](QPainter& p, const QRectF& r, const QRectF&) {
            double y = r.top();
            Icons::draw(p, "network", QRectF(r.left(), y, 12, 12), 10, accent);
            text(p, QRectF(r.left() + 17, y, r.width() - 17, 12), QStringLiteral("NETWORK"), caps(10),
                 Palette::secondary());
            y += 18;
            const QColor upColor =
                Theme::isMinimal() ? Theme::white(0.55) : Theme::accent(ToolID::nowPlaying);
            const auto& reading = m->reading();
            // Both rates share the row; their figures shrink (down to 70 %)
            // before they are cut.
            const QString downText =
                QString::fromStdString(formatBytes(reading.netDown)) + QStringLiteral("/s");
            const QString upText = QString::fromStdString(formatBytes(reading.netUp)) + QStringLiteral("/s");
            double size = 13;
            const double room = r.width() - 2 * 14 - 12;
            while (size > 13 * 0.7) {
                const QFont f = Fonts::system(size, Fonts::Weight::semibold, Fonts::Design::rounded);
                if (LaidOutText::advance(f, downText) + LaidOutText::advance(f, upText) <= room) break;
                size -= 0.5;
            }
            const QFont rateFont = Fonts::system(size, Fonts::Weight::semibold, Fonts::Design::rounded);
            double x = r.left();
            for (const auto& [symbol, color, t] : {std::tuple{Symbol("arrow.down"), accent, downText},
                                                   std::tuple{Symbol("arrow.up"), upColor, upText}}) {
                Icons::draw(p, symbol, QRectF(x, y, 10, 16), 9, color);
                const double tw = std::min(LaidOutText::advance(rateFont, t), room / 2 + 10);
                text(p, QRectF(x + 14, y, tw + 2, 16), t, rateFont, Palette::text());
                x += 14 + tw + 12;
            }
            const NetworkLines lines = networkLines(*m);
            networkDrawnPainted_ = drawn_.value();
            lineChart(p, networkChartRect(r), {{lines.down, accent}, {lines.up, upColor}}, lines.ceiling,
                      false, drawn_.value(), networkChartGlow_);
        },
        this);
    network->setAccessibleName(QStringLiteral("Network"));
    bottom->addWidget(network);
    Entrance::appear(network, 4);

    auto* power = new Card(
        [accent] { return accent; },
        [this, m, accent](QPainter& p, const QRectF& r, const QRectF&) {
            double y = r.top();
            Icons::draw(p, "bolt.fill", QRectF(r.left(), y, 12, 12), 10, accent);
            text(p, QRectF(r.left() + 17, y, r.width() - 17, 12), QStringLiteral("POWER"), caps(10),
                 Palette::secondary());
            y += 16;
            const auto& reading = m->reading();
            if (!reading.battery) {
                Icons::draw(p, "powerplug.fill", QRectF(r.left(), y, 16, 18), 14, accent);
                text(p, QRectF(r.left() + 22, y, r.width() - 22, 18), QStringLiteral("No battery"),
                     Fonts::system(13, Fonts::Weight::semibold), Palette::text());
                y += 20;
                p.setFont(Fonts::system(10.5));
                p.setPen(Palette::tertiary());
                LaidOutText::draw(p, QRectF(r.left(), y, r.width(), 28),
                                  Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                  QStringLiteral("Desktop computer on mains power"));
                y += 30;
            } else {
                const auto& b = *reading.battery;
                const bool low = b.percent < 21 && !b.charging;
                const QFont big = batteryFigureFont();
                p.setPen(low ? red : (Theme::isMinimal() ? Palette::text() : Theme::accent(ToolID::system)));
                batteryFigure_.paint(p, QRectF(r.left(), y, r.width(), 24), Qt::AlignLeft, big);
                const double fw = Fonts::tabularWidth(big, batteryFigure_.text()) + 6;
                Icons::draw(p, b.charging ? Symbol("bolt.fill") : Symbol("battery.75percent"),
                            QRectF(r.left() + fw, y + 5, 14, 16), 11, low ? red : Palette::secondary());
                y += 26;
                const QRectF track(r.left(), y, r.width(), 5);
                p.setPen(Qt::NoPen);
                p.setBrush(Palette::track());
                p.drawRoundedRect(track, 2.5, 2.5);
                p.setBrush(low ? red : accent);
                p.drawRoundedRect(
                    QRectF(track.left(), y, track.width() * std::clamp(double(b.percent) / 100, 0.0, 1.0), 5),
                    2.5, 2.5);
                y += 8;
                text(p, QRectF(r.left(), y, r.width(), 14),
                     b.charging ? QStringLiteral("Charging")
                     : b.onAC   ? QStringLiteral("On power adapter")
                                : QStringLiteral("On battery"),
                     Fonts::system(10.5), Palette::tertiary());
                y += 14;
            }
            text(p, QRectF(r.left(), y, r.width(), 14),
                 QStringLiteral("Up ") + QString::fromStdString(AILimitText::duration(reading.uptime)),
                 Fonts::system(10.5), Palette::tertiary());
        },
        this);
    auto* powerLayout = new QVBoxLayout(power);
    powerLayout->setContentsMargins(12, 12, 12, 12);
    powerLayout->addStretch(1);
    powerLayout->addWidget(new KeepAwakeControl(keep, accent, power));
    bottom->addWidget(power);
    Entrance::appear(power, 5);

    historyCard_ = history;
    networkCard_ = network;
    powerCard_ = power;
    // Each motion repaints only what it moves: a frame of one gauge's ring
    // or figure redraws that ring or figure, not the whole tool.
    drawn_.setOnChange([this] { drawInMoved(); });
    dot_.setOnChange([this] {
        const QPointF c = liveDotCentre(contentOf(historyCard_));
        const double reach = 5.0 / 2 + 1 + NeonGlow::reach(4) + 2;
        GrabbedTransition::updatePart(
            historyCard_, QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect());
    });
    for (std::size_t i = 0; i < 3; ++i) {
        gaugeFigures_[i].setOnChange([this, i] {
            const QRectF r = contentOf(gaugeCards_[i]);
            GrabbedTransition::updatePart(gaugeCards_[i],
                                          rollBand(gaugeFigureRect(r), gaugeFigureFont(), r.right() + 12));
        });
        // The ring's motion only repaints when the arc it draws changes: a
        // reading that moved by a hair animates without a frame to show.
        gaugeRings_[i].setOnChange([this, i] {
            const int span = ringSpan(gaugeRings_[i].value());
            if (span == ringSpans_[i]) return;
            ringSpans_[i] = span;
            GrabbedTransition::updatePart(
                gaugeCards_[i],
                gaugeRingRect(contentOf(gaugeCards_[i])).toAlignedRect().adjusted(-2, -2, 2, 2));
        });
    }
    cpuFigure_.setOnChange([this] {
        const QRectF r = contentOf(historyCard_);
        GrabbedTransition::updatePart(historyCard_,
                                      rollBand(historyFigureRect(r), historyFigureFont(), r.right()));
    });
    batteryFigure_.setOnChange([this] {
        const QRectF r = contentOf(powerCard_);
        GrabbedTransition::updatePart(powerCard_,
                                      rollBand(batteryFigureRect(r), batteryFigureFont(), r.right()));
    });
    readingChanged();
    connect(&monitor_, &SystemMonitor::changed, this, [this] {
        readingChanged();
        // A new reading moves the charts and the lines under the figures;
        // the keep-awake control inside the power card is left alone
        // unless the card's own lines changed.
        // Announced as parts, so a reading that lands while the tool
        // fades in redraws those cards, not the whole tool's picture.
        for (QWidget* card : {gaugeCards_[0], gaugeCards_[1], gaugeCards_[2], historyCard_, networkCard_})
            GrabbedTransition::updatePart(card, card->rect());
        const QString power = powerLines();
        if (power != powerShown_) {
            powerShown_ = power;
            GrabbedTransition::updatePart(powerCard_, powerCard_->rect());
        }
    });
}

void SystemTool::drawInMoved() {
    // The history chart's area fades in as its line draws: the whole chart,
    // but not the rows above it. The network chart has lines only, so a
    // frame changes the strip between the tips on screen and the new tips,
    // widened by the pen, its round cap and the glow's fading end.
    const double reach = NeonGlow::reach(kChartGlowRadius) + 2;
    const QRectF history = historyChartRect(contentOf(historyCard_)).adjusted(-reach, -reach, reach, reach);
    GrabbedTransition::updatePart(historyCard_, history.toAlignedRect());

    const QRectF chart = networkChartRect(contentOf(networkCard_));
    const double now = drawn_.value();
    const double then = networkDrawnPainted_.value_or(0);
    const NetworkLines lines = networkLines(monitor_);
    double from = chart.right(), to = chart.left();
    for (const auto* values : {&lines.down, &lines.up}) {
        const auto pts = chartPoints(*values, lines.ceiling, chart.width(), chart.height());
        if (pts.size() < 2) continue;
        for (double amount : {then, now}) {
            const double x = chart.left() +
                             Sparkline::trimmedLine(pts, std::clamp(amount, 0.0, 1.0)).currentPosition().x();
            from = std::min(from, x);
            to = std::max(to, x);
        }
    }
    if (to < from) return;
    const double pad = NeonGlow::tipFadeReach(kChartGlowRadius) + std::max(reach, 1.6 / 2 + 3);
    const QRectF strip(from - pad, chart.top() - reach, to - from + 2 * pad, chart.height() + 2 * reach);
    GrabbedTransition::updatePart(networkCard_, strip.toAlignedRect() & networkCard_->rect());
}

QString SystemTool::powerLines() const {
    const auto& reading = monitor_.reading();
    QString lines = QString::fromStdString(AILimitText::duration(reading.uptime));
    if (reading.battery)
        lines += QStringLiteral("|%1|%2|%3")
                     .arg(reading.battery->percent)
                     .arg(reading.battery->charging)
                     .arg(reading.battery->onAC);
    return lines;
}

void SystemTool::readingChanged() {
    const auto& reading = monitor_.reading();
    const double fractions[3] = {reading.cpu,
                                 SystemTexts::memoryFraction(reading.memoryUsed, reading.memoryTotal),
                                 SystemTexts::diskFraction(reading.diskFree, reading.diskTotal)};
    for (std::size_t i = 0; i < 3; ++i) {
        const QString figure = QString::number(SystemTexts::gaugePercent(fractions[i])) + QStringLiteral("%");
        // The figure rolls when the whole percent changes (truncated, so
        // 41.6 % to 41.4 % is no change even though the rounded text is).
        const double scaled = fractions[i] * 100;
        const long long whole =
            std::isfinite(scaled) ? (long long)std::trunc(std::clamp(scaled, -1e15, 1e15)) : 0;
        if (hasFigures_ && whole != gaugeWhole_[i])
            gaugeFigures_[i].setText(figure, Motion::kAppear);
        else if (figure != gaugeFigures_[i].text())
            gaugeFigures_[i].jumpTo(figure);
        gaugeWhole_[i] = whole;
        // What a screen reader says for the gauge: its figure and its lines.
        if (gaugeCards_[i] && gaugeLines_[i]) {
            const auto [first, second] = gaugeLines_[i]();
            gaugeCards_[i]->setAccessibleDescription(figure + QStringLiteral(", ") + first +
                                                     QStringLiteral(", ") + second);
        }
        gaugeFractions_[i] = std::isfinite(fractions[i]) ? std::clamp(fractions[i], 0.0, 1.0) : 0.0;
        if (ringsAppeared_ && gaugeRings_[i].target() != gaugeFractions_[i])
            gaugeRings_[i].animateTo(gaugeFractions_[i], RingGauge::kChangeDuration);
    }
    const QString cpu = QString::number(SystemTexts::percent(reading.cpu)) + QStringLiteral("%");
    const QString battery =
        reading.battery ? QString::number(reading.battery->percent) + QStringLiteral("%") : QString();
    if (hasFigures_) {
        cpuFigure_.setText(cpu, Motion::kAppear);
        batteryFigure_.setText(battery, Motion::kAppear);
    } else {
        cpuFigure_.jumpTo(cpu);
        batteryFigure_.jumpTo(battery);
    }
    hasFigures_ = true;
    if (networkCard_) {
        const QString down = QString::fromStdString(formatBytes(reading.netDown)) + QStringLiteral("/s");
        const QString up = QString::fromStdString(formatBytes(reading.netUp)) + QStringLiteral("/s");
        const QString value = QStringLiteral("Down ") + down + QStringLiteral(", up ") + up;
        if (networkCard_->accessibleDescription() != value) networkCard_->setAccessibleDescription(value);
    }
}

SystemTool::~SystemTool() {
    if (shown_) monitor_.hide();
}

void SystemTool::resizeEvent(QResizeEvent*) {
    const double w = width(), h = height();
    topRow_->setFixedHeight(int(std::min(118.0, std::max(84.0, 0.4 * h))));
    auto* bottom = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout());
    if (bottom && bottom->count() == 3) {
        bottom->itemAt(1)->widget()->setFixedWidth(int(std::min(0.27 * w, 200.0)));
        bottom->itemAt(2)->widget()->setFixedWidth(int(std::min(0.21 * w, 160.0)));
    }
}

void SystemTool::showEvent(QShowEvent*) {
    if (shown_) return;
    shown_ = true;
    monitor_.show();
    // The rings fill in once, as the tool first comes on screen.
    if (!ringsAppeared_) {
        ringsAppeared_ = true;
        for (std::size_t i = 0; i < 3; ++i)
            gaugeRings_[i].animateTo(gaugeFractions_[i], RingGauge::kEntranceDuration);
    }
    // Every appearance replays the draw-in and the dot's pop.
    drawn_.setValue(0);
    drawn_.animateTo(1, kDrawInDuration, QuorvelKit::TimingCurve::easeOut());
    dot_.setValue(0);
    dot_.animateTo(1, kDotPopDuration, QuorvelKit::TimingCurve::easeOut());
}

void SystemTool::hideEvent(QHideEvent*) {
    if (!shown_) return;
    shown_ = false;
    monitor_.hide();
}

SystemCard::SystemCard(SystemMonitor& monitor, QWidget* parent) : QWidget(parent), monitor_(monitor) {
    setAttribute(Qt::WA_TranslucentBackground);
    const auto changed = [this] {
        // The three figures the rings show, for a screen reader.
        const auto& r = monitor_.reading();
        const auto figure = [](double fraction) {
            return QString::number(SystemTexts::gaugePercent(fraction)) + QStringLiteral("%");
        };
        WidgetCard::describe(this, QStringLiteral("CPU ") + figure(r.cpu) + QStringLiteral(", RAM ") +
                                       figure(SystemTexts::memoryFraction(r.memoryUsed, r.memoryTotal)) +
                                       QStringLiteral(", Disk ") +
                                       figure(SystemTexts::diskFraction(r.diskFree, r.diskTotal)));
        update();
    };
    connect(&monitor_, &SystemMonitor::changed, this, changed);
    changed();
}

void SystemCard::showEvent(QShowEvent*) {
    // The card it went into after it was made carries the figures too.
    WidgetCard::describe(this, accessibleDescription());
}

void SystemCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& r = monitor_.reading();
    const bool minimal = Theme::isMinimal();
    const struct {
        const char* label;
        double value;
        QColor color;
    } rings[] = {
        {"CPU", r.cpu, minimal ? Palette::text() : Theme::accent(ToolID::system)},
        {"RAM", SystemTexts::memoryFraction(r.memoryUsed, r.memoryTotal),
         minimal ? Palette::text() : Theme::tint(ToolID::ask)},
        {"Disk", SystemTexts::diskFraction(r.diskFree, r.diskTotal),
         minimal ? Palette::text() : Theme::tint(ToolID::shelf)},
    };
    const QRectF area = QRectF(rect()).adjusted(4, 0, -4, 0);
    const double cellW = (area.width() - 20) / 3;
    const double side = std::max(10.0, std::min(cellW, area.height() - 16));
    for (int i = 0; i < 3; ++i) {
        const double cx = area.left() + i * (cellW + 10) + cellW / 2;
        const QRectF ringRect(cx - side / 2, area.top() + (area.height() - side - 16) / 2, side, side);
        ring(p, ringRect, rings[i].value, rings[i].color, 5);
        text(p, ringRect, QString::number(SystemTexts::gaugePercent(rings[i].value)) + QStringLiteral("%"),
             Fonts::system(side > 50 ? 13 : 10, Fonts::Weight::bold, Fonts::Design::rounded), Palette::text(),
             Qt::AlignCenter);
        text(p, QRectF(cx - cellW / 2, ringRect.bottom() + 2, cellW, 14), QString::fromLatin1(rings[i].label),
             Fonts::system(10, Fonts::Weight::semibold), Palette::secondary(), Qt::AlignCenter);
    }
}

} // namespace Quorvel
