#include "Quorvel/Tools/Emoji/EmojiCell.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QPainter>

namespace Quorvel {

namespace {
constexpr QuorvelKit::Spring kPopOut{0.14, 0.6, 0};
constexpr QuorvelKit::Spring kPopBack{0.32, 0.5, 0};

QFont emojiFont(double pointSize) {
    QFont font(QString::fromLatin1(Fonts::kEmoji));
    // Points of the notch are device-independent pixels.
    font.setPointSizeF(pointSize * 72.0 / 96.0);
    return font;
}
} // namespace

EmojiCell::Pop::Pop() {
    // Out to 1.45, then back: the second step starts when the first settles.
    scale_.setOnSettled([this] {
        if (scale_.target() != 1) scale_.setTarget(1, kPopBack);
    });
}

void EmojiCell::Pop::play() {
    if (AnimationDriver::shared().reduceMotion()) return;
    scale_.setTarget(kPopScale, kPopOut);
}

EmojiCell::EmojiCell(QuorvelKit::EmojiItem item, double size, QColor accent, std::function<void()> action,
                     QWidget* parent)
    : Component(parent), item_(std::move(item)), size_(size), accent_(accent) {
    setAction([this, action = std::move(action)] {
        ++pops_;
        pop_.play();
        if (action) action();
    });
    setPressStyle(PressStyle::none());
    setFixedSize(int(size), int(size));
    setToolTip(tooltip(item_));
    setAccessibleName(accessibleLabel(item_));
    setAccessibleDescription(QStringLiteral("Copies the emoji"));
    pop_.spring().setOnChange([this] { update(); });
}

QString EmojiCell::tooltip(const QuorvelKit::EmojiItem& item) {
    return QString::fromStdString(QuorvelKit::EmojiText::capitalizedWords(item.name));
}

QString EmojiCell::accessibleLabel(const QuorvelKit::EmojiItem& item) {
    return QString::fromStdString(item.name.empty() ? item.id : item.name);
}

QSize EmojiCell::sizeHint() const {
    return QSize(int(size_), int(size_));
}

void EmojiCell::paintCell(QPainter& p, const QRectF& rect, const QString& emoji, double hover, double pop,
                          const QColor& accent) {
    const double size = std::min(rect.width(), rect.height());
    if (hover > 0.001)
        p.fillPath(Shapes::roundedRect(rect, 0.26 * size),
                   Theme::withOpacity(accent, 0.2 * std::clamp(hover, 0.0, 1.0)));
    const double scale = (1 / kZoom + (1 - 1 / kZoom) * hover) * pop;
    p.save();
    p.translate(rect.center());
    p.scale(scale, scale);
    p.setFont(emojiFont(glyphPointSize(size)));
    p.setPen(Palette::text());
    const double big = size * kZoom * 1.3;
    p.drawText(QRectF(-big / 2, -big / 2, big, big), Qt::AlignCenter, emoji);
    p.restore();
}

void EmojiCell::paint(QPainter& p) {
    paintCell(p, QRectF(rect()), QString::fromStdString(item_.id), hoverAmount(), pop_.value(), accent_);
}

void EmojiCell::enterEvent(QEnterEvent* event) {
    Component::enterEvent(event);
    raise(); // the grown glyph is drawn above its neighbours
}

void EmojiCell::leaveEvent(QEvent* event) {
    Component::leaveEvent(event);
}

} // namespace Quorvel
