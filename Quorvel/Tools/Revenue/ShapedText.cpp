#include "Quorvel/Tools/Revenue/ShapedText.h"

#include "Quorvel/Design/Tokens/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

namespace Quorvel {

ShapedText::ShapedText(const QFont& font, const QRectF& rect, Qt::Alignment align, const QString& text,
                       bool tabular)
    : font_(font) {
    const QFontMetricsF fm(font);
    const auto piece = [&](const QPointF& at, const QString& part) {
        QStaticText shaped(part);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), font);
        pieces_.push_back({at, std::move(shaped)});
    };
    if (text.isEmpty()) return;
    if (!tabular && (align & Qt::AlignHCenter)) {
        // Centred, QPainter places the line on a grid of its own that
        // the shaped text cannot follow to the pixel: drawn on the spot.
        rect_ = rect;
        flags_ = int(align | Qt::AlignVCenter) | Qt::TextSingleLine;
        text_ = text;
        return;
    }
    if (!tabular) {
        const QRectF box = fm.boundingRect(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
        piece(box.topLeft(), text);
        return;
    }
    // As Fonts::drawTabular: each digit centred in the widest digit's
    // cell, the runs between digits drawn whole, on the line whose
    // capitals are centred in the rectangle.
    double x = rect.left();
    const double width = Fonts::tabularWidth(font, text);
    if (align & Qt::AlignHCenter)
        x = rect.center().x() - width / 2;
    else if (align & Qt::AlignRight)
        x = rect.right() - width;
    const double top = rect.center().y() + fm.capHeight() / 2 - fm.ascent();
    const double cell = Fonts::tabularWidth(font, QStringLiteral("0"));
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    int i = 0;
    while (i < text.size()) {
        if (isDigit(text[i])) {
            piece(QPointF(x + (cell - fm.horizontalAdvance(text[i])) / 2, top), text.mid(i, 1));
            x += cell;
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && !isDigit(text[j]))
            ++j;
        const QString run = text.mid(i, j - i);
        piece(QPointF(x, top), run);
        x += fm.horizontalAdvance(run);
        i = j;
    }
}

void ShapedText::paint(QPainter& painter) const {
    if (!text_.isEmpty()) {
        painter.setFont(font_);
        painter.drawText(rect_, flags_, text_);
        return;
    }
    if (pieces_.empty()) return;
    painter.setFont(font_);
    for (const Piece& piece : pieces_)
        painter.drawStaticText(piece.at, piece.text);
}

} // namespace Quorvel
