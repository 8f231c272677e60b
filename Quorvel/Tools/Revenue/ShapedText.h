#pragma once
// One line of Revenue's words, placed once and drawn many times: as
// QPainter::drawText draws one line in a rectangle, or Fonts::drawTabular
// draws figures in equal cells, from layouts kept since the first paint
// (the words are drawn again on every frame the panel or a chart moves
// around them).
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace Quorvel {

class ShapedText {
public:
    ShapedText() = default;
    ShapedText(const QFont& font, const QRectF& rect, Qt::Alignment align, const QString& text, bool tabular);
    // Draws the text in the painter's pen (the painter takes the font).
    void paint(QPainter& painter) const;
    bool isEmpty() const { return text_.isEmpty(); }
    // Where it is laid out; the glyphs may reach a little past it.
    QRectF rect() const { return rect_; }

private:
    QFont font_;
    QRectF rect_;
    Qt::Alignment align_;
    QString text_;
    bool tabular_ = false;
};

} // namespace Quorvel
