#pragma once
// One line of text shaped once and drawn many times: shaping is most of
// what drawing a short text costs, and Revenue's words are drawn again on
// every frame the panel or a chart moves around them. The shaped pieces
// are placed exactly where QPainter::drawText (one line in a rectangle,
// left or right) or Fonts::drawTabular (digits in equal cells) would draw
// the text.
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStaticText>
#include <QString>

#include <vector>

class QPainter;

namespace Quorvel {

class ShapedText {
public:
    ShapedText() = default;
    ShapedText(const QFont& font, const QRectF& rect, Qt::Alignment align, const QString& text, bool tabular);
    // Draws the text in the painter's pen (the painter takes the font).
    void paint(QPainter& painter) const;
    bool isEmpty() const { return pieces_.empty() && text_.isEmpty(); }

private:
    struct Piece {
        QPointF at; // top-left corner
        QStaticText text;
    };
    QFont font_;
    std::vector<Piece> pieces_;
    // A plain line centred across the rectangle is drawn as it is.
    QRectF rect_;
    int flags_ = 0;
    QString text_;
};

} // namespace Quorvel
