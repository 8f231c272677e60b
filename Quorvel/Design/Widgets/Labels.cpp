/*
 * Draws the small captions and icon squares that larger views are built from. The section label
 * measures and paints with the same font helpers, so the width it asks for matches what it lays
 * down. A changed count goes through one setter that renews the accessible name, the geometry and
 * the pixels together. The icon tile works out its radius, symbol size and colours from the values
 * given at construction.
 */
#include "Quorvel/Design/Widgets/Labels.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QPainter>

namespace Quorvel {

namespace {
QFont sectionFont() {
    return Fonts::system(9.5, Fonts::Weight::bold, Fonts::Design::standard, 0.8);
}
QFont countFont() {
    return Fonts::system(9.5, Fonts::Weight::bold);
}
} // namespace

QLabel* plainTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and a text that looks like markup would lose its
    // tags.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

SectionLabel::SectionLabel(QString title, std::optional<qint64> count, QColor accent, QWidget* parent)
    : Component(parent), title_(std::move(title)), count_(count), accent_(accent) {
    setPressStyle(PressStyle::none());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateAccessibleName();
}

// A title "Files" with a count of 3 reads "FILES 3"; without a count it is the title alone.
void SectionLabel::updateAccessibleName() {
    setAccessibleName(titleText() + (count_ ? QLatin1Char(' ') + *countText() : QString()));
}

void SectionLabel::setCount(std::optional<qint64> count) {
    count_ = count;
    updateAccessibleName();
    // The size hint depends on the count's digits, so the layout has to ask again.
    updateGeometry();
    update();
}

std::optional<QString> SectionLabel::countText() const {
    if (!count_) return std::nullopt;
    return QString::number(*count_);
}

QSize SectionLabel::sizeHint() const {
    double w = QFontMetricsF(sectionFont()).horizontalAdvance(titleText());
    // The same gap of 5 that paint() leaves before the count; the two must change together.
    if (count_) w += 5 + Fonts::tabularWidth(countFont(), *countText());
    return QSize(int(std::ceil(w)) + 1, int(std::ceil(QFontMetricsF(sectionFont()).height())));
}

void SectionLabel::paint(QPainter& p) {
    p.setFont(sectionFont());
    p.setPen(Palette::tertiary());
    const double tw = QFontMetricsF(sectionFont()).horizontalAdvance(titleText());
    p.drawText(QRectF(0, 0, tw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, titleText());
    if (count_) {
        p.setFont(countFont());
        p.setPen(accent_);
        Fonts::drawTabular(p, QRectF(tw + 5, 0, width() - tw - 5, height()), Qt::AlignLeft, *countText());
    }
}

IconTile::IconTile(Symbol symbol, QColor color, double size, bool filled, QWidget* parent)
    : Component(parent), symbol_(symbol), color_(color), size_(size), filled_(filled) {
    setPressStyle(PressStyle::none());
    // A size of 22.5 gives a widget of 23, while the tile is still painted 22.5 wide.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

QColor IconTile::symbolColor() const {
    return filled_ ? Theme::withOpacity(Qt::black, 0.82) : color_;
}

QColor IconTile::fillColor() const {
    return filled_ ? color_ : Theme::withOpacity(color_, 0.15);
}

QSize IconTile::sizeHint() const {
    return QSize(int(std::ceil(size_)), int(std::ceil(size_)));
}

void IconTile::paint(QPainter& p) {
    const QRectF r(0, 0, size_, size_);
    p.fillPath(Shapes::roundedRect(r, cornerRadius(size_)), fillColor());
    if (!filled_) {
        p.setPen(QPen(Theme::withOpacity(color_, rimOpacity()), 1));
        p.setBrush(Qt::NoBrush);
        // A 1-point line straddles its path, so path and radius both move in by half a point: at
        // size 20 the fill's radius is 5.6 and the rim's 5.1.
        p.drawPath(Shapes::roundedRect(Shapes::inset(r, 0.5), cornerRadius(size_) - 0.5));
    }
    Icons::draw(p, symbol_, r, symbolSize(size_), symbolColor());
}

} // namespace Quorvel
