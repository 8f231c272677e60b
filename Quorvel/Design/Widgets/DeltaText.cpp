/*
 * Lays out and paints one line: an arrow, the rounded figure with its suffix, then an optional
 * note. rises() alone decides the direction, and both arrow() and color() follow it, so the two
 * cannot disagree. sizeHint() and paint() add up the same widths from the same fonts and gaps, so
 * a change to one must be made in the other.
 */
#include "Quorvel/Design/Widgets/DeltaText.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <charconv>
#include <cmath>

namespace Quorvel {

namespace {
constexpr double kArrowWidth = 9;
constexpr double kGapBetween = 3;
QFont figureFont() {
    return Fonts::system(11, Fonts::Weight::semibold);
}
QFont noteFont() {
    return Fonts::system(11);
}
} // namespace

DeltaText::DeltaText(double value, QString suffix, std::optional<QString> note, QWidget* parent)
    : Component(parent), value_(value), suffix_(std::move(suffix)), note_(std::move(note)) {
    setPressStyle(PressStyle::none());
    setAccessibleName(figure(value_, suffix_));
}

bool DeltaText::rises(double value) {
    return value >= 0;
} // false for NaN

Symbol DeltaText::arrow(double value) {
    return rises(value) ? Symbol("arrow.up") : Symbol("arrow.down");
}

QString DeltaText::figure(double value, const QString& suffix) {
    // Correctly rounded to no decimals, like "%.0f", without the locale.
    char buf[400];
    // The sign is dropped because the arrow carries it: -0.4 reads as a down arrow with 0. An
    // exact half goes to the even digit, so 12.5 gives 12. The largest double has 309 digits,
    // which fit the buffer; no terminator is written, so the length comes from res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 0);
    return QString::fromLatin1(buf, qsizetype(res.ptr - buf)) + suffix;
}

QColor DeltaText::color(double value) {
    return rises(value) ? Palette::up() : Palette::down();
}

QSize DeltaText::sizeHint() const {
    double w = kArrowWidth + kGapBetween + Fonts::tabularWidth(figureFont(), figure(value_, suffix_));
    if (note_) w += kGapBetween + QFontMetricsF(noteFont()).horizontalAdvance(*note_);
    return QSize(int(std::ceil(w)) + 1, int(std::ceil(QFontMetricsF(figureFont()).height())));
}

void DeltaText::paint(QPainter& p) {
    const QColor c = color(value_);
    const double h = height();
    Icons::draw(p, arrow(value_), QRectF(0, 0, kArrowWidth, h), 9, c);
    double x = kArrowWidth + kGapBetween;
    p.setFont(figureFont());
    p.setPen(c);
    const QString fig = figure(value_, suffix_);
    Fonts::drawTabular(p, QRectF(x, 0, width() - x, h), Qt::AlignLeft, fig);
    x += Fonts::tabularWidth(figureFont(), fig) + kGapBetween;
    if (note_) {
        p.setFont(noteFont());
        p.setPen(Palette::tertiary());
        // In a narrow widget x can pass the width; the room left is then held at 0.
        p.drawText(QRectF(x, 0, std::max(0.0, width() - x), h), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(noteFont()).elidedText(*note_, Qt::ElideRight, std::max(0.0, width() - x)));
    }
}

} // namespace Quorvel
