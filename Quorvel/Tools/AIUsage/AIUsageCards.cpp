/*
 * Draws the board's cards with QPainter; only the big figures are child widgets.
 * AIBoardCard::paint draws the background and header, then hands the area below to paintContent,
 * which the streak and tokens cards override. Their resizeEvent places the figure, and painting
 * reads its geometry to line up the unit, dots, chart and caption, so the figure must be placed
 * before a paint. The setValues methods prepare the strings and bars ahead, which leaves only
 * fitting and positions to painting. The ring and the small figure animate through a TimedValue
 * whose change callback asks for a repaint.
 */
#include "Quorvel/Tools/AIUsage/AIUsageCards.h"

#include "Quorvel/Foundation/UserCalendar.h"
#include "Quorvel/Design/Widgets/BigNumber.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/TextFit.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

using QuorvelKit::AIUsageBoard;
using QuorvelKit::AIUsageSummary;

namespace {

std::optional<QString> optionalText(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return QString::fromUtf8(*s);
}

QFont headerFont() {
    return Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
}
QFont trailingFont() {
    return Fonts::system(9.5, Fonts::Weight::medium);
}

// The baseline of a BigNumber's figure in its own coordinates.
double figureBaseline(const BigNumber* number, double size) {
    const QFontMetricsF fm(Fonts::system(size, Fonts::Weight::bold, Fonts::Design::rounded));
    // Puts the capitals midway in the widget: with height 30 and cap height 18 the baseline is at
    // 24, which leaves 6 above and 6 below.
    return (number->height() + fm.capHeight()) / 2;
}

// Goes to both the BigNumber constructors and figureBaseline; if the two differed, the unit text
// would leave the figure's baseline.
constexpr double kFigureSize = 26;

} // namespace

// MARK: Card frame

AIBoardCard::AIBoardCard(QString title, Symbol symbol, QColor symbolColor, QColor tint, QWidget* parent)
    : Component(parent), title_(std::move(title)), symbol_(symbol), symbolColor_(symbolColor), tint_(tint) {
    setPressStyle(PressStyle::none());
    setAccessibleName(title_);
}

void AIBoardCard::setTrailing(std::optional<QString> trailing) {
    if (trailing == trailing_) return;
    trailing_ = std::move(trailing);
    update();
}

void AIBoardCard::setColors(QColor symbolColor, QColor tint) {
    if (symbolColor == symbolColor_ && tint == tint_) return;
    symbolColor_ = symbolColor;
    tint_ = tint;
    update();
}

double AIBoardCard::headerHeight() const {
    // Takes the taller of the two fonts, so the content starts at the same height with or without
    // a trailing text. Rounding up keeps that start on a whole pixel: 11.4 becomes 12 and the
    // content begins at 9 + 12 + 6 = 27.
    return std::ceil(std::max(QFontMetricsF(headerFont()).height(), QFontMetricsF(trailingFont()).height()));
}

QRectF AIBoardCard::contentRect() const {
    const double top = kPadY + headerHeight() + kSpacing;
    return QRectF(kPadX, top, std::max(0.0, width() - 2 * kPadX), std::max(0.0, height() - top - kPadY));
}

void AIBoardCard::paint(QPainter& p) {
    CardBackground::paint(p, QRectF(rect()), tint_, 0);
    const double h = headerHeight();
    const double right = width() - kPadX;
    double x = kPadX;
    const QFont hf = headerFont();
    const double symbolSide = 9.5 * 1.3;
    Icons::draw(p, symbol_, QRectF(x, kPadY, symbolSide, h), 9.5, symbolColor_);
    x += symbolSide + 5;

    double trailingWidth = 0;
    if (trailing_) {
        const QFont tf = trailingFont();
        // The trailing text is fitted before the title and may take all but 24 points of the line:
        // a gap of 4 and at least 20 for the title. On a card 200 wide, right is 189 and x is
        // 28.35, so it gets up to 136.65.
        const auto line = TextFit::line(tf, *trailing_, std::max(0.0, right - x - 4 - 20), 1, true);
        trailingWidth = Fonts::tabularWidth(line.font, line.text);
        p.setFont(line.font);
        p.setPen(Palette::tertiary());
        Fonts::drawTabular(p, QRectF(right - trailingWidth, kPadY, trailingWidth, h), Qt::AlignRight,
                           line.text);
    }
    // The title has what remains. With a trailing text 50 wide on that same card it ends at 189 -
    // 54 = 135; without one it runs to the right padding.
    const double titleRight = right - (trailing_ ? trailingWidth + 4 : 0);
    const auto title = TextFit::line(hf, title_.toUpper(), std::max(0.0, titleRight - x), 1, false);
    p.setFont(title.font);
    p.setPen(Palette::secondary());
    p.drawText(QRectF(x, kPadY, std::max(0.0, titleRight - x), h), Qt::AlignLeft | Qt::AlignVCenter,
               title.text);

    paintContent(p, contentRect());
}

void AIBoardCard::placeFigure(BigNumber* number) const {
    const QRectF c = contentRect();
    const QSize hint = number->sizeHint();
    // Never wider than the content, but always as high as the figure asks, since the caption is
    // placed from its bottom edge.
    number->setGeometry(int(c.left()), int(c.top()), std::min(hint.width(), int(c.width())), hint.height());
}

void AIBoardCard::paintCaption(QPainter& p, const QRectF& c, const BigNumber* number, const QString& caption,
                               double minScale) const {
    const QFont captionFont = Fonts::system(10);
    const QFontMetricsF fm(captionFont);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the true edge
    // and 2 as a gap. A figure at y 27 with height 30 has bottom() 56, and the caption starts at
    // 59.
    const double top = number->geometry().bottom() + 1 + 2;
    const auto line = TextFit::line(captionFont, caption, c.width(), minScale, false);
    p.setFont(line.font);
    p.setPen(Palette::tertiary());
    p.drawText(QRectF(c.left(), top, c.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line.text);
}

// MARK: Streak

AIUsageStreakCard::AIUsageStreakCard(const AIUsageSummary& usage, bool loaded, QColor accent, QWidget* parent)
    : AIBoardCard(QStringLiteral("Streak"), "flame.fill", Theme::fromHex(0xFF9F0A), accent, parent) {
    // The figure has to exist before setValues runs, which writes its text straight away.
    number_ = new BigNumber(QString(), std::nullopt, kFigureSize, accent, this);
    setValues(usage, loaded, accent);
}

void AIUsageStreakCard::setValues(const AIUsageSummary& usage, bool loaded, QColor accent) {
    setColors(Theme::fromHex(0xFF9F0A), accent);
    setTrailing(optionalText(AIUsageBoard::streakTrailing(usage)));
    number_->setText(QString::fromUtf8(AIUsageBoard::streakNumber(usage, loaded)));
    unit_ = QString::fromUtf8(AIUsageBoard::streakUnit(usage.streak));
    caption_ = QString::fromUtf8(AIUsageBoard::streakCaption(usage, loaded));
    dots_.clear();
    for (auto tokens : usage.days)
        dots_.push_back(tokens > 0);
    setAccessibleDescription(QString::fromUtf8(AIUsageBoard::streakAccessibilityValue(usage)));
    // A new text can change the width the figure asks for, so it is placed again here. The null
    // event is fine only because resizeEvent ignores its argument; an override that reads it would
    // crash. A card not yet shown gets its placement from the resize event Qt sends before the
    // first show.
    if (isVisible()) resizeEvent(nullptr);
    update();
}

void AIUsageStreakCard::resizeEvent(QResizeEvent*) {
    placeFigure(number_);
}

void AIUsageStreakCard::paintContent(QPainter& p, const QRectF& c) {
    const double baseline = number_->y() + figureBaseline(number_, kFigureSize);
    const QFont unitFont = Fonts::system(11, Fonts::Weight::semibold);
    p.setFont(unitFont);
    p.setPen(Palette::secondary());
    // The unit follows the figure's real right edge by 4 points and shares its baseline, so it
    // moves along as the number gets wider.
    const double unitX = number_->geometry().right() + 1 + 4;
    p.drawText(QPointF(unitX, baseline), unit_);
    const double unitRight = unitX + QFontMetricsF(unitFont).horizontalAdvance(unit_);

    // The week's dots, standing 4 points above the baseline; the last is today.
    const double dotsWidth = 7 * 6 + 6 * 3;
    const double dotsX = c.right() - dotsWidth;
    // The dots are drawn all together or not at all: if a long figure and unit come closer than 4
    // points, the row is left out instead of overlapping them.
    if (dotsX >= unitRight + 4) {
        const double dotsY = baseline - 4 - 6;
        for (size_t i = 0; i < dots_.size(); ++i) {
            // A step of 9 is a dot of 6 and a gap of 3, so the seventh dot starts at 54 and ends
            // at 60, flush with the content's right edge.
            const QRectF dot(dotsX + double(i) * 9, dotsY, 6, 6);
            p.setPen(Qt::NoPen);
            p.setBrush(dots_[i] ? tint() : Palette::track());
            p.drawRoundedRect(dot, 2, 2);
            if (i == 6) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Theme::white(0.7), 1));
                // A pen is centred on its path, so the outline goes in by half its width of 1 to
                // stay inside the dot, and the corner radius drops from 2 to 1.5 with it.
                p.drawRoundedRect(Shapes::inset(dot, 0.5), 1.5, 1.5);
            }
        }
    }

    paintCaption(p, c, number_, caption_, 1);
}

// MARK: Tokens

AIUsageTokensCard::AIUsageTokensCard(const AIUsageSummary& usage, bool loaded, QColor accent, int currentHour,
                                     QWidget* parent)
    : AIBoardCard(QStringLiteral("Tokens today"), "bolt.fill", accent, accent, parent) {
    number_ = new BigNumber(QString(), std::nullopt, kFigureSize, accent, this);
    setValues(usage, loaded, accent, currentHour);
}

void AIUsageTokensCard::setValues(const AIUsageSummary& usage, bool loaded, QColor accent, int currentHour) {
    setColors(accent, accent);
    setTrailing(optionalText(AIUsageBoard::tokensTrailing(usage)));
    number_->setText(QString::fromUtf8(AIUsageBoard::tokensNumber(usage, loaded)));
    // The caption and the spoken description are formatted with a fixed en_US calendar, whatever
    // the system's locale is.
    const auto& english = userCalendar(QStringLiteral("en_US"));
    caption_ = QString::fromUtf8(AIUsageBoard::totalLine(usage, loaded, english));
    // The bars come back scaled to kChartHeight, the height chartRect also uses, so painting takes
    // bar.height as it is.
    bars_ = AIUsageBoard::hourBars(usage.hours, currentHour, kChartHeight);
    setAccessibleDescription(
        QString::fromUtf8(AIUsageBoard::tokensAccessibilityValue(usage, loaded, english)));
    if (isVisible()) resizeEvent(nullptr);
    update();
}

QRectF AIUsageTokensCard::chartRect() const {
    const QRectF c = contentRect();
    const double bottom = number_->geometry().bottom() + 1;
    // Hangs on the right of the content, 4 points above the figure's lower edge. With the content
    // ending at 189 and the figure at 57, the chart spans 115 to 189 across and 29 to 53 down.
    return QRectF(c.right() - kChartWidth, bottom - 4 - kChartHeight, kChartWidth, kChartHeight);
}

void AIUsageTokensCard::resizeEvent(QResizeEvent*) {
    placeFigure(number_);
}

void AIUsageTokensCard::paintContent(QPainter& p, const QRectF& c) {
    const QRectF chart = chartRect();
    // The chart gives way when the figure comes within 2 points of it. The check for empty bars
    // also protects the width below, which divides by their count.
    if (chart.left() >= number_->geometry().right() + 1 + 2 && !bars_.empty()) {
        const double gap = 1;
        // The bars share what the gaps leave: 24 of them would get (74 - 23) / 24 = 2.125 each,
        // and the last would end exactly at 74.
        const double w = (chart.width() - gap * double(bars_.size() - 1)) / double(bars_.size());
        p.setPen(Qt::NoPen);
        for (size_t i = 0; i < bars_.size(); ++i) {
            const auto& bar = bars_[i];
            // Since y grows downwards, a bar's top is the chart's bottom less its height, which
            // stands all bars on one line.
            const QRectF r(chart.left() + double(i) * (w + gap), chart.bottom() - bar.height, w, bar.height);
            p.setBrush(Theme::withOpacity(tint(), bar.opacity));
            p.drawPath(Shapes::capsule(r));
        }
    }
    paintCaption(p, c, number_, caption_, 0.85);
}

// MARK: Mini ring

AIUsageMiniRing::AIUsageMiniRing(double value, QColor color, QString text, QWidget* parent)
    : Component(parent), value_(value), color_(color), text_(std::move(text)), shown_(0) {
    setPressStyle(PressStyle::none());
    shown_.setOnChange([this] { update(); });
}

void AIUsageMiniRing::setValues(double value, QColor color, QString text) {
    const bool moved = value != value_;
    value_ = value;
    color_ = color;
    text_ = std::move(text);
    // Before the first show only value_ is stored, and showEvent then fills the ring to the latest
    // one. Afterwards a changed value moves on from where the ring is now, while a new colour or
    // text alone needs just a repaint.
    if (moved && appeared_) shown_.animateTo(value_, 0.6, QuorvelKit::TimingCurve::easeOut());
    update();
}

void AIUsageMiniRing::showEvent(QShowEvent* e) {
    Component::showEvent(e);
    // Hiding and showing the widget again doesn't replay the fill from zero.
    if (appeared_) return;
    appeared_ = true;
    shown_.animateTo(value_, 1.0, QuorvelKit::TimingCurve::easeOut(), 0.15);
}

void AIUsageMiniRing::paint(QPainter& p) {
    const double side = std::min(width(), height());
    const QRectF frame((width() - side) / 2, (height() - side) / 2, side, side);
    // Going in by half the line width keeps the whole stroke inside the frame: at side 38 the path
    // is 34 across and its outer edge 38.
    const QRectF circle = Shapes::inset(frame, kLine / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::track(), kLine));
    p.drawEllipse(circle);

    const double s = std::clamp(shown_.value(), 0.0, 1.0);
    // Near zero no arc is drawn, as the round caps would still leave a visible dot on an empty
    // ring.
    if (s > 0.004) {
        const double fraction = std::max(s, 0.001);
        // Glow and ring share this one shape, so they can't drift apart. A fraction of 0.25 spans
        // 1440 of Qt's sixteenths of a degree.
        auto arc = [&](QPainter& painter) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color_, kLine, Qt::SolidLine, Qt::RoundCap));
            // From twelve o'clock, clockwise (Qt counts 1/16 degree anticlockwise).
            painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
        };
        glow_.paint(p, frame.adjusted(-1, -1, 1, 1), color_, 5, {fraction}, arc);
        // Drawn after the glow, so the sharp arc lies on top of it.
        arc(p);
    }
    const QRectF inner = Shapes::inset(frame, 5);
    const auto line = TextFit::line(Fonts::system(10.5, Fonts::Weight::bold, Fonts::Design::rounded), text_,
                                    inner.width(), 0.6, true);
    p.setFont(line.font);
    p.setPen(Palette::text());
    Fonts::drawTabular(p, inner, Qt::AlignHCenter, line.text);
}

// MARK: Small figure

AIUsageStat::AIUsageStat(const AIUsageBoard::Stat& stat, QColor tint, QWidget* parent)
    : Component(parent), stat_(stat), tint_(tint), roll_(1) {
    setPressStyle(PressStyle::none());
    roll_.setOnChange([this] { update(); });
    // stat_ already equals stat at this point, so the call finds no change and a new figure starts
    // at rest, without a roll.
    setValues(stat, tint);
}

void AIUsageStat::setValues(const AIUsageBoard::Stat& stat, QColor tint) {
    // A changed figure counts up: the old value leaves upwards while the
    // new one rises into place.
    if (stat.value != stat_.value && isVisible()) {
        // The old value has to be saved before stat_ is overwritten below. If a roll is still
        // running, it starts over from 0 with its unfinished target as the value that leaves.
        previous_ = QString::fromUtf8(stat_.value);
        roll_.setValue(0);
        roll_.animateTo(1, kRollDuration, QuorvelKit::TimingCurve::easeOut());
    }
    stat_ = stat;
    tint_ = tint;
    setAccessibleName(QString::fromUtf8(stat.title));
    QString value = QString::fromUtf8(stat.value);
    if (stat.note) value += ' ' + QString::fromUtf8(*stat.note);
    setAccessibleDescription(value);
    update();
}

void AIUsageStat::paint(QPainter& p) {
    CardBackground::paint(p, QRectF(rect()), std::nullopt, 0);
    const double w = std::max(0.0, width() - 2 * kPadX);
    const QFont titleFont = Fonts::system(8.5, Fonts::Weight::bold, Fonts::Design::standard, 0.6);
    const QFont valueFont = Fonts::system(stat_.text ? 13 : 15, Fonts::Weight::bold, Fonts::Design::rounded);
    const QFont noteFont = Fonts::system(10, Fonts::Weight::semibold);
    const QString note = stat_.note ? QString::fromUtf8(*stat_.note) : QString();
    // The note's width and a gap of 4 are set aside first, so a long value shrinks or is cut and
    // the note keeps its room.
    const double noteWidth = note.isEmpty() ? 0 : Fonts::tabularWidth(noteFont, note) + 4;

    const auto title = TextFit::line(titleFont, QString::fromUtf8(stat_.title).toUpper(), w, 1, false);
    const auto value =
        TextFit::line(valueFont, QString::fromUtf8(stat_.value), std::max(0.0, w - noteWidth), 0.7, true);
    const QFontMetricsF tm(title.font), vm(value.font);
    const double h = tm.height() + 1 + vm.height();
    // Title, a gap of 1 and value are centred as one block: on a card 40 high, line heights of 10
    // and 18 make 29, so the block starts at 5.5.
    const double top = (height() - h) / 2;
    p.setFont(title.font);
    p.setPen(Palette::tertiary());
    p.drawText(QRectF(kPadX, top, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, title.text);

    const double baseline = top + tm.height() + 1 + vm.ascent();
    p.setFont(value.font);
    p.setPen(Palette::text());
    const double t = std::clamp(roll_.value(), 0.0, 1.0);
    if (t < 1 && !previous_.isEmpty()) {
        // Both values travel half a line while they cross-fade. With a line height of 18 and t at
        // 0.25, the old one is 2.25 above the baseline at opacity 0.75, and the new one 6.75 below
        // it at 0.25.
        const double rise = vm.height() * 0.5;
        const auto old = TextFit::line(valueFont, previous_, std::max(0.0, w - noteWidth), 0.7, true);
        // The painter may already be partly transparent, so the fades multiply its opacity instead
        // of replacing it.
        const double base = p.opacity();
        p.save();
        // Clips to the value's own line, so the moving texts never run into the title above.
        p.setClipRect(QRectF(0, baseline - vm.ascent(), width(), vm.height()));
        p.setOpacity(base * (1 - t));
        p.setFont(old.font);
        Fonts::drawTabular(p, QPointF(kPadX, baseline - rise * t), old.text);
        p.setOpacity(base * t);
        p.setFont(value.font);
        Fonts::drawTabular(p, QPointF(kPadX, baseline + rise * (1 - t)), value.text);
        // Gives back the opacity and drops the clip before the note is drawn.
        p.restore();
    } else {
        Fonts::drawTabular(p, QPointF(kPadX, baseline), value.text);
    }
    if (!note.isEmpty()) {
        // Measured from the new value at rest, so the note stands at its final place during the
        // whole roll.
        const double x = kPadX + Fonts::tabularWidth(value.font, value.text) + 4;
        p.setFont(noteFont);
        p.setPen(tint_);
        Fonts::drawTabular(p, QPointF(x, baseline), note);
    }
}

} // namespace Quorvel
