#include "Quorvel/Design/Tokens/Icons.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>

#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace Quorvel {

namespace {
constexpr int kFallbackIndex = detail::symbolIndex("questionmark.circle");
static_assert(kFallbackIndex >= 0);
} // namespace

std::optional<Symbol> Symbol::named(std::string_view name) {
    const int index = detail::symbolIndex(name);
    if (index < 0) return std::nullopt;
    return Symbol(FromIndex{}, index);
}

Symbol Symbol::namedOrFallback(std::string_view name) {
    if (auto s = named(name)) return *s;
    return Symbol(FromIndex{}, kFallbackIndex);
}

namespace Icons {

QFont font(double pointSize) {
    QFont f(QStringLiteral("Material Icons"));
    // Material glyphs sit in a 24-unit box with 2 units of air around
    // them; this makes them as tall as a symbol beside text of that size.
    f.setPointSizeF(std::max(1.0, pointSize * 1.2) * 72.0 / 96.0);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

namespace {
// A glyph laid out once: icons are drawn on every frame of every animation
// around them, and laying out text afresh each time (itemising, shaping)
// cost more than drawing it.
struct LaidOutGlyph {
    std::unique_ptr<QTextLayout> layout;
    QSizeF size; // the line's natural width and height
};

const LaidOutGlyph& laidOut(Symbol symbol, double pointSize, QPaintDevice* device) {
    using Key = std::tuple<QString, double, int>;
    static thread_local std::map<Key, LaidOutGlyph> cache;
    const int dpi = device ? device->logicalDpiY() : 0;
    Key key{symbol.glyph(), pointSize, dpi};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (cache.size() > 512) cache.clear(); // a handful of sizes are in use; never grows without end
    LaidOutGlyph entry;
    entry.layout = std::make_unique<QTextLayout>(std::get<0>(key), font(pointSize), device);
    // Kept whole: by default a layout lets go of its shaped glyphs once laid
    // out and shapes them again on every draw.
    entry.layout->setCacheEnabled(true);
    entry.layout->beginLayout();
    QTextLine line = entry.layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 256);
        line.setPosition(QPointF(0, 0));
        entry.size = QSizeF(line.naturalTextWidth(), line.height());
    }
    entry.layout->endLayout();
    return cache.emplace(std::move(key), std::move(entry)).first->second;
}
} // namespace

void draw(QPainter& painter, Symbol symbol, const QRectF& rect, double pointSize, const QColor& color) {
    const LaidOutGlyph& glyph = laidOut(symbol, pointSize, painter.device());
    painter.save();
    painter.setPen(color);
    // Centred as QPainter::drawText centres a single line in a rectangle,
    // and like it kept inside the rectangle when the line is larger.
    const QRectF bounds(rect.x() + (rect.width() - glyph.size.width()) / 2,
                        rect.y() + (rect.height() - glyph.size.height()) / 2, glyph.size.width(),
                        glyph.size.height());
    if (!rect.contains(bounds)) painter.setClipRect(rect, Qt::IntersectClip);
    glyph.layout->draw(&painter, bounds.topLeft());
    painter.restore();
}

QIcon icon(Symbol symbol, int pixelSize, const QColor& color) {
    QPixmap pm(pixelSize * 2, pixelSize * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, symbol, QRectF(0, 0, pixelSize, pixelSize), pixelSize / 1.2, color);
    p.end();
    return QIcon(pm);
}

bool fontAvailable() {
    QRawFont raw = QRawFont::fromFont(font(12));
    if (!raw.isValid() || raw.familyName() != QStringLiteral("Material Icons")) return false;
    for (const SymbolGlyph& g : kSymbolTable) {
        if (!raw.supportsCharacter(QChar(g.codepoint))) return false;
    }
    return true;
}

} // namespace Icons
} // namespace Quorvel
