#include "Quorvel/Design/Tokens/TextFit.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace Quorvel::TextFit {

Line line(QFont font, const QString& text, double width, double minScale, bool tabular) {
    auto measure = [&](const QFont& f, const QString& t) {
        return tabular ? Fonts::tabularWidth(f, t) : QFontMetricsF(f).horizontalAdvance(t);
    };
    // Most lines fit as they are, and are fitted again on every paint: their
    // natural width is kept.
    const double natural = tabular ? Fonts::tabularWidth(font, text) : LaidOutText::advance(font, text);
    if (natural <= width || natural <= 0) return {font, text};
    const double size = font.pointSizeF();
    const double smallest = size * std::clamp(minScale, 0.1, 1.0);
    font.setPointSizeF(std::max(smallest, size * std::max(width, 0.0) / natural));
    // Glyph widths do not scale exactly with the size (hinting rounds them),
    // so a text scaled to the width can still be a little too wide: shrink
    // on in small steps before cutting it.
    while (measure(font, text) > width + 0.5 && font.pointSizeF() > smallest + 1e-6)
        font.setPointSizeF(std::max(smallest, font.pointSizeF() * 0.97));
    if (measure(font, text) <= width + 0.5) return {font, text};
    QString t = text;
    const QString ellipsis = QStringLiteral("…");
    while (!t.isEmpty() && measure(font, t + ellipsis) > width)
        t.chop(1);
    return {font, t + ellipsis};
}

double wrappedHeight(const QFont& font, double width, const QString& text) {
    if (text.isEmpty()) return 0;
    // Kept per text, font and width: asked for on every paint.
    return LaidOutText::boxHeight(font, std::max(width, 1.0), Qt::TextWordWrap | Qt::AlignLeft, text);
}

double drawWrapped(QPainter& p, const QRectF& rect, const QFont& font, const QColor& color,
                   const QString& text) {
    const double h = wrappedHeight(font, rect.width(), text);
    p.save();
    p.setFont(font);
    p.setPen(color);
    LaidOutText::draw(p, QRectF(rect.left(), rect.top(), rect.width(), h + 1),
                      Qt::TextWordWrap | Qt::AlignLeft, text);
    p.restore();
    return h;
}

} // namespace Quorvel::TextFit
