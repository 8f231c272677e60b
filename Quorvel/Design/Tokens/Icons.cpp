#include "Quorvel/Design/Tokens/Icons.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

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

void draw(QPainter& painter, Symbol symbol, const QRectF& rect, double pointSize, const QColor& color) {
    painter.save();
    painter.setFont(font(pointSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, symbol.glyph());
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
