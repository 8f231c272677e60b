#include "Quorvel/Tools/Emoji/EmojiCell.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/KeptPicture.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QPainter>

#include <cmath>
#include <map>
#include <tuple>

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

namespace {
// The glyph drawn scaled about `centre`, as a cell shows it.
void drawGlyph(QPainter& p, QPointF centre, double size, double scale, const QString& emoji) {
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    p.setFont(emojiFont(EmojiCell::glyphPointSize(size)));
    p.setPen(Palette::text());
    const double big = size * EmojiCell::kZoom * 1.3;
    p.drawText(QRectF(-big / 2, -big / 2, big, big), Qt::AlignCenter, emoji);
    p.restore();
}

// A cell at rest as a picture. A colour emoji drawn scaled is decoded from
// the font's compressed bitmap on every draw; a grid of them is drawn on
// every frame of the tool's entrance, so each glyph is drawn once per size
// and place within a pixel, and copied after that.
const QImage& restPicture(const QString& emoji, double size, QPointF fraction, double scale) {
    using Key = std::tuple<QString, double, int, int>;
    static std::map<Key, QImage> cache;
    Key key{emoji, size, int(std::lround(fraction.x() * 64)), int(std::lround(fraction.y() * 64))};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() > 2048) cache.clear(); // a category or two at a time, never without end
    const int side = int(std::ceil(size * EmojiCell::kZoom * 1.3)) + 4;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter q(&picture);
        q.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
        drawGlyph(q, QPointF(side / 2, side / 2) + fraction, size, scale, emoji);
    }
    return cache.emplace(std::move(key), std::move(picture)).first->second;
}
} // namespace

void EmojiCell::paintCell(QPainter& p, const QRectF& rect, const QString& emoji, double hover, double pop,
                          const QColor& accent) {
    const double size = std::min(rect.width(), rect.height());
    if (hover > 0.001)
        p.fillPath(Shapes::roundedRect(rect, 0.26 * size),
                   Theme::withOpacity(accent, 0.2 * std::clamp(hover, 0.0, 1.0)));
    const double scale = (1 / kZoom + (1 - 1 / kZoom) * hover) * pop;
    const QTransform& device = p.deviceTransform();
    if (KeptPicture::copying() && hover <= 0.001 && pop == 1 && device.type() <= QTransform::TxTranslate &&
        p.opacity() == 1) {
        const QPointF at = device.map(rect.center());
        const QPointF whole(std::floor(at.x()), std::floor(at.y()));
        const QPointF fraction = at - whole;
        const QImage& picture = restPicture(emoji, size, fraction, scale);
        // Placed through the painter's transform, which also carries the
        // grid's offset in its window: the picture's centre pixel lands on
        // the whole device pixel under the cell's centre.
        p.drawImage(rect.center() - fraction - QPointF(picture.width() / 2, picture.height() / 2), picture);
        return;
    }
    drawGlyph(p, rect.center(), size, scale, emoji);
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
