/*
 * Puts one line of text in its rectangle through Fonts::drawTabular for equal digit cells or
 * LaidOutText::draw otherwise, from values fixed at construction.
 */
#include "Quorvel/Tools/Revenue/ShapedText.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"

#include <QPainter>

namespace Quorvel {

ShapedText::ShapedText(const QFont& font, const QRectF& rect, Qt::Alignment align, const QString& text,
                       bool tabular)
    : font_(font), rect_(rect), align_(align), text_(text), tabular_(tabular) {}

void ShapedText::paint(QPainter& painter) const {
    // Empty text leaves the painter untouched, its font included.
    if (text_.isEmpty()) return;
    painter.setFont(font_);
    if (tabular_)
        Fonts::drawTabular(painter, rect_, align_, text_);
    else
        LaidOutText::draw(painter, rect_, int(align_ | Qt::AlignVCenter) | Qt::TextSingleLine, text_);
}

} // namespace Quorvel
