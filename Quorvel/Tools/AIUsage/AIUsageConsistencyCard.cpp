/*
 * Draws a header line over a heat grid and lets the pointer or the keyboard pick one day of it.
 * Mouse, key and focus events go through setHover(), which stores the index, refreshes the
 * accessible description and repaints; paint() then turns that index into the header's figures and
 * the grid's outline. layout() is worked out afresh from the widget's size and the number of days,
 * so drawing, hit-testing and key steps agree on the same cells. pickedByKeys_ records which input
 * owns the day, and so whether losing focus or the pointer clears it.
 */
#include "Quorvel/Tools/AIUsage/AIUsageConsistencyCard.h"

#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "Quorvel/Design/Widgets/CardBackground.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Foundation/UserCalendar.h"
#include "QuorvelKit/AIUsage/AIUsageBoard.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Quorvel {

using QuorvelKit::AIUsageConsistency;
using QuorvelKit::AIUsageSummary;
using QuorvelKit::HeatLayout;
using QuorvelKit::HeatShade;

namespace {

constexpr double kPadX = 11;
constexpr double kPadY = 9;
constexpr double kSpacing = 7;
constexpr double kLogo = 11;
constexpr double kHeaderGap = 6;

QFont captionFont() {
    return Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.7);
}
QFont weekFont() {
    return Fonts::system(10, Fonts::Weight::medium);
}
QFont legendFont() {
    return Fonts::system(9);
}
QFont hoverFont() {
    return Fonts::system(10, Fonts::Weight::semibold);
}

} // namespace

// MARK: The grid

QColor AIUsageHeatGrid::shade(int level, const QColor& tint) {
    const HeatShade s = HeatShade::of(level);
    return Theme::withOpacity(s.white ? QColor(Qt::white) : tint, s.opacity);
}

void AIUsageHeatGrid::paint(QPainter& p, const QRectF& area, const AIUsageSummary& usage,
                            const HeatLayout& layout, const QColor& tint, std::optional<int> hover,
                            double reveal) {
    // Takes the smaller of the two sizes, so a layout made for a longer history cannot index past
    // the end of usage.heat.
    const int count = std::min<int>(layout.count, int(usage.heat.size()));
    if (layout.first >= count) return;
    // One brush per level, made once per pass rather than once per cell.
    QColor shades[5];
    for (int level = 0; level < 5; ++level)
        shades[level] = shade(level, tint);
    const double radius = layout.cornerRadius();
    // The painter's own opacity is the base for what follows: setOpacity() replaces the value
    // rather than multiplying it, so each cell's fade has to be multiplied in by hand.
    const double base = p.opacity();
    p.save();
    p.translate(area.topLeft());
    p.setPen(Qt::NoPen);
    QPen outline(Qt::white);
    outline.setWidthF(1);
    for (int i = layout.first; i < count; ++i) {
        // Seven days fill a column, counted from the first drawn day: with first at 3, day 12 is 9
        // days on and falls in column 1. The whole column shares one progress value, so the grid
        // appears column by column.
        const int column = (i - layout.first) / 7;
        const double progress = layout.sweep(column, reveal);
        if (progress <= 0) continue;
        const QuorvelKit::Rect r = layout.cellRect(i);
        const QRectF cell(r.x, r.y, r.width, r.height);
        p.setOpacity(base * progress);
        // Clamped because shades has five entries, 0 to 4.
        const int level = std::clamp(usage.level(usage.heat[size_t(i)]), 0, 4);
        p.setBrush(shades[level]);
        p.drawRoundedRect(cell, radius, radius);
        // The last day drawn counts as today and keeps a faint outline; a hovered day gets a
        // stronger one, and hovering wins when both are the same cell. At a progress of 0.5 a
        // hovered outline has 0.5 * 0.95 = 0.475 of the base opacity.
        const bool today = i == count - 1;
        const bool hovered = hover && *hover == i;
        if (today || hovered) {
            p.setOpacity(base * progress * (hovered ? 0.95 : 0.6));
            p.setBrush(Qt::NoBrush);
            p.setPen(outline);
            // The stroke is 1 wide and centred on its path, so insetting by 0.5 keeps it inside
            // the cell.
            p.drawRoundedRect(Shapes::inset(cell, 0.5), radius, radius);
            p.setPen(Qt::NoPen);
        }
    }
    p.restore();
}

// MARK: The card

AIUsageConsistencyCard::AIUsageConsistencyCard(AIUsageSummary usage, bool loaded, QColor tint, Brand brand,
                                               QWidget* parent)
    : Component(parent), usage_(std::move(usage)), loaded_(loaded), tint_(tint), reveal_(0) {
    setPressStyle(PressStyle::none());
    setMouseTracking(true);
    reveal_.setOnChange([this] { update(); });
    logo_ = new BrandLogo(brand, kLogo, BrandLogo::Style::glyph, true, this);
    // The card is one element for assistive technology.
    logo_->setAccessibleName(QString());
    setAccessibleName(QString::fromUtf8(AIUsageConsistency::kLabel));
    updateAccessibility();
    // The days' figures are read from the keyboard too; the arrows walk
    // the days, so Space has nothing to press.
    setKeyboardReachable(CardBackground::kCornerRadius);
    setProperty("quorvelArrowKeys", true);
}

void AIUsageConsistencyCard::setValues(AIUsageSummary usage, bool loaded, QColor tint) {
    if (usage == usage_ && loaded == loaded_ && tint == tint_) return;
    usage_ = std::move(usage);
    loaded_ = loaded;
    tint_ = tint;
    updateAccessibility();
    update();
}

void AIUsageConsistencyCard::updateAccessibility() {
    // The day the keyboard picked is told as the header shows it; the
    // pointer's day is for the eye and leaves the year's summary.
    const QString day = hasFocus() ? hoverText() : QString();
    setAccessibleDescription(day.isEmpty() ? QString::fromUtf8(AIUsageConsistency::accessibilityValue(usage_))
                                           : day);
}

double AIUsageConsistencyCard::headerHeight() const {
    // Takes the tallest of the caption, week and hover fonts and the logo, so the header keeps one
    // height, and the grid its place, when the hovered day's figures replace the legend.
    return std::ceil(std::max({QFontMetricsF(captionFont()).height(), QFontMetricsF(weekFont()).height(),
                               QFontMetricsF(hoverFont()).height(), kLogo}));
}

QRectF AIUsageConsistencyCard::gridArea() const {
    const double top = kPadY + headerHeight() + kSpacing;
    // At 600 by 120 with a header 13 high, top is 9 + 13 + 7 = 29 and the grid gets 578 by 82. A
    // card smaller than its padding gives 0 rather than a negative size.
    return QRectF(kPadX, top, std::max(0.0, width() - 2 * kPadX), std::max(0.0, height() - top - kPadY));
}

HeatLayout AIUsageConsistencyCard::layout() const {
    const QRectF area = gridArea();
    return HeatLayout(int(usage_.heat.size()), {area.width(), area.height()});
}

QString AIUsageConsistencyCard::weekText() const {
    return QString::fromUtf8(AIUsageConsistency::weekText(usage_, loaded_));
}

QString AIUsageConsistencyCard::hoverText() const {
    const auto figures = AIUsageConsistency::hovered(usage_, hover_, userCalendar(QStringLiteral("en_US")));
    if (!figures) return {};
    QString text = QString::fromUtf8(figures->date) + ' ' + QString::fromUtf8(figures->tokens);
    if (figures->prompts) text += ' ' + QString::fromUtf8(*figures->prompts);
    return text;
}

void AIUsageConsistencyCard::resizeEvent(QResizeEvent*) {
    const double h = headerHeight();
    logo_->setGeometry(int(kPadX), int(kPadY + (h - kLogo) / 2), int(kLogo), int(kLogo));
}

void AIUsageConsistencyCard::showEvent(QShowEvent* e) {
    Component::showEvent(e);
    // The sweep runs on the first show only; a card hidden and shown again does not replay it.
    if (swept_) return;
    swept_ = true;
    reveal_.animateTo(1, kSweepDuration, QuorvelKit::TimingCurve::easeOut(), kSweepDelay);
}

void AIUsageConsistencyCard::setHover(std::optional<int> hover) {
    // Pointer moves inside one cell stop here, without a repaint or a new description.
    if (hover == hover_) return;
    hover_ = hover;
    updateAccessibility();
    update();
}

void AIUsageConsistencyCard::keyPressEvent(QKeyEvent* e) {
    const HeatLayout l = layout();
    const int first = l.first, last = l.count - 1;
    // An empty grid and keys with a modifier go to the base class. The keypad modifier is let
    // through because Qt sets it on arrows pressed on the keypad.
    if (last < first || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return Component::keyPressEvent(e);
    // With no day picked the walk starts from the last one. A picked index is clamped because
    // setValues() may have replaced the days since it was stored.
    const int at = hover_ ? std::clamp(*hover_, first, last) : last;
    int to = at;
    switch (e->key()) {
    case Qt::Key_Left:
        // Cells run down a column, so seven days back is the same row one column to the left.
        to = at - 7;
        break;
    case Qt::Key_Right:
        to = at + 7;
        break;
    case Qt::Key_Up:
        to = at - 1;
        break;
    case Qt::Key_Down:
        to = at + 1;
        break;
    case Qt::Key_Home:
        to = first;
        break;
    case Qt::Key_End:
        to = last;
        break;
    default:
        return Component::keyPressEvent(e);
    }
    // Accepted even when the day does not move, so an arrow at the edge is not handed on to the
    // parent. With last at 20, Right from 18 asks for 25 and the day stays at 18.
    e->accept();
    // At the grid's edges the day holds: no wrapping into another week.
    if (to >= first && to <= last) {
        pickedByKeys_ = true;
        setHover(to);
    }
}

void AIUsageConsistencyCard::focusInEvent(QFocusEvent* e) {
    Component::focusInEvent(e);
    // The keyboard starts on today, the last day drawn.
    const HeatLayout l = layout();
    if (e->reason() != Qt::MouseFocusReason && !hover_ && l.count > l.first) {
        pickedByKeys_ = true;
        setHover(l.count - 1);
    }
    // Needed even when the day did not change, because the description depends on hasFocus().
    updateAccessibility();
}

void AIUsageConsistencyCard::focusOutEvent(QFocusEvent* e) {
    Component::focusOutEvent(e);
    // A day picked by the keyboard goes with it; the pointer's stays while
    // the pointer is over it.
    if (pickedByKeys_) {
        pickedByKeys_ = false;
        setHover(std::nullopt);
    }
    updateAccessibility();
}

void AIUsageConsistencyCard::mouseMoveEvent(QMouseEvent* e) {
    const QRectF area = gridArea();
    const QPointF pos = e->position();
    // The pointer takes over a day picked by keys, so leaveEvent() will clear it and a loss of
    // focus will not.
    pickedByKeys_ = false;
    if (!area.contains(pos)) {
        setHover(std::nullopt);
    } else {
        const auto index = layout().index({pos.x() - area.left(), pos.y() - area.top()});
        setHover(index ? std::optional<int>(*index) : std::nullopt);
    }
    Component::mouseMoveEvent(e);
}

void AIUsageConsistencyCard::leaveEvent(QEvent* e) {
    // The pointer's day goes with the pointer; the keyboard's stays.
    if (!pickedByKeys_) setHover(std::nullopt);
    Component::leaveEvent(e);
}

void AIUsageConsistencyCard::paint(QPainter& p) {
    CardBackground::paint(p, QRectF(rect()), tint_, 0);

    const double h = headerHeight();
    const double top = kPadY;
    const double right = width() - kPadX;
    // x is the left edge of the free space and moves right past the caption once that is drawn;
    // the right-hand block and the week text are both fitted against it.
    double x = kPadX + kLogo + kHeaderGap;

    // "CONSISTENCY"
    p.setFont(captionFont());
    p.setPen(Palette::secondary());
    const QString caption = QStringLiteral("CONSISTENCY");
    const double captionWidth = QFontMetricsF(p.font()).horizontalAdvance(caption);
    p.drawText(QRectF(x, top, captionWidth + 1, h), Qt::AlignLeft | Qt::AlignVCenter, caption);
    x += captionWidth + kHeaderGap;

    // The right end: the hovered day's figures, else the legend. It keeps
    // its width; the week text gives way.
    const auto figures = AIUsageConsistency::hovered(usage_, hover_, userCalendar(QStringLiteral("en_US")));
    double trailingWidth = 0;
    if (figures) {
        const QFont f = hoverFont();
        trailingWidth = Fonts::tabularWidth(f, QString::fromUtf8(figures->date)) + 5 +
                        Fonts::tabularWidth(f, QString::fromUtf8(figures->tokens));
        if (figures->prompts)
            trailingWidth += 5 + Fonts::tabularWidth(f, QString::fromUtf8(*figures->prompts));
        // Figures wider than the room start at x rather than over the caption, and the clip cuts
        // off their right end.
        double tx = std::max(x, right - trailingWidth);
        p.save();
        p.setClipRect(QRectF(x, top, right - x, h));
        p.setFont(f);
        auto part = [&](const QString& text, const QColor& color) {
            const double w = Fonts::tabularWidth(f, text);
            p.setPen(color);
            Fonts::drawTabular(p, QRectF(tx, top, w, h), Qt::AlignLeft, text);
            tx += w + 5;
        };
        part(QString::fromUtf8(figures->date), Palette::secondary());
        part(QString::fromUtf8(figures->tokens), Palette::text());
        if (figures->prompts) part(QString::fromUtf8(*figures->prompts), Palette::tertiary());
        p.restore();
    } else {
        const QFont f = legendFont();
        const QFontMetricsF fm(f);
        const QString less = QStringLiteral("Less"), more = QStringLiteral("More");
        // Between the two words lie five swatches of 8, four gaps of 3 and a gap of 3 at either
        // end: 40 + 12 + 6 = 58.
        trailingWidth = fm.horizontalAdvance(less) + 3 + 5 * 8 + 4 * 3 + 3 + fm.horizontalAdvance(more);
        double lx = right - trailingWidth;
        p.setFont(f);
        p.setPen(Palette::tertiary());
        p.drawText(QRectF(lx, top, fm.horizontalAdvance(less) + 1, h), Qt::AlignLeft | Qt::AlignVCenter,
                   less);
        lx += fm.horizontalAdvance(less) + 3;
        p.setPen(Qt::NoPen);
        for (int level = 0; level < 5; ++level) {
            p.setBrush(AIUsageHeatGrid::shade(level, tint_));
            p.drawRoundedRect(QRectF(lx, top + (h - 8) / 2, 8, 8), 2, 2);
            lx += 8 + (level < 4 ? 3 : 0);
        }
        lx += 3;
        p.setPen(Palette::tertiary());
        p.drawText(QRectF(lx, top, fm.horizontalAdvance(more) + 1, h), Qt::AlignLeft | Qt::AlignVCenter,
                   more);
    }

    // The week text, in what is left.
    const double weekRight = right - trailingWidth - 6;
    if (weekRight > x) {
        const QFont f = weekFont();
        QString week = weekText();
        if (Fonts::tabularWidth(f, week) > weekRight - x) {
            const QString ellipsis = QStringLiteral("…");
            // Drops one character at a time and measures with the ellipsis included, so the
            // shortened text and its mark fit together.
            while (!week.isEmpty() && Fonts::tabularWidth(f, week + ellipsis) > weekRight - x)
                week.chop(1);
            week += ellipsis;
        }
        p.setFont(f);
        p.setPen(Palette::tertiary());
        Fonts::drawTabular(p, QRectF(x, top, weekRight - x, h), Qt::AlignLeft, week);
    }

    const QRectF area = gridArea();
    AIUsageHeatGrid::paint(p, area, usage_, layout(), tint_, hover_, reveal_.value());
}

} // namespace Quorvel
