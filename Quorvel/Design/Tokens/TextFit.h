#pragma once
// Text that has to fit: a line that shrinks to a minimum scale before it is
// cut with an ellipsis, and wrapped text measured and drawn from the top of
// its box.
#include <QFont>
#include <QRectF>
#include <QString>

class QColor;
class QPainter;

namespace Quorvel::TextFit {

struct Line {
    QFont font;   // the font, shrunk when needed
    QString text; // the text, cut with "…" when even the smallest size is too wide
};
// `text` in one line of `width`: the font shrinks down to `minScale` of its
// size first, then the text is cut. `tabular` measures digits as the
// tabular-figure drawing lays them out.
Line line(QFont font, const QString& text, double width, double minScale = 1, bool tabular = false);

// The height of `text` wrapped at `width`.
double wrappedHeight(const QFont& font, double width, const QString& text);
// Draws `text` wrapped at the width of `rect` from its top; returns the
// height it took (never cut).
double drawWrapped(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                   const QString& text);

} // namespace Quorvel::TextFit
