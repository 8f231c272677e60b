#pragma once
// Text drawn from a layout kept since an earlier paint. QPainter::drawText
// itemises and shapes its string again on every call, and a tool switch
// repaints the panel some forty times with the same titles and messages;
// these draw exactly as the QPainter and QTextLayout calls they stand for,
// but shape a given text, font and width once.
//
// The layouts live in one bounded table per thread, filled on first paint
// and emptied whole when it grows past a few hundred entries.
//
// Text scaled so small that its letters would be under a device pixel high
// is not drawn at all: nothing of it could be seen.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextOption>

#include <vector>

class QFont;
class QPainter;
class QTextLayout;

namespace Quorvel {

// Lays `layout`'s text out in lines `width` points wide (none narrower than
// zero), each `spacing` below the one before, noting each line's top in
// `tops` when given; returns the height taken.
double layOutSpaced(QTextLayout& layout, double width, double spacing, QTextOption::WrapMode wrap,
                    std::vector<double>* tops = nullptr);

} // namespace Quorvel

namespace Quorvel::LaidOutText {

// As QPainter::drawText(rect, flags, text), with the painter's font and pen.
// Alignment, Qt::TextWordWrap, Qt::TextWrapAnywhere, Qt::TextSingleLine and
// Qt::TextDontClip are drawn from the kept layout; other flags, right-to-left
// painters and fonts with lines through or under them go to drawText.
void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);

// The height `text` takes in `font` (a font as made, not one bound to a paint
// device) laid out with `flags` in a box `width` wide, as
// QFontMetricsF(font).boundingRect(QRectF(0, 0, width, tall), flags, text)
// measures it.
double boxHeight(const QFont& font, double width, int flags, const QString& text);

// As QPainter::drawText(baseline, text): the baseline's left end at `baseline`.
void draw(QPainter& painter, const QPointF& baseline, const QString& text);
// The advance of `text` in the painter's font, as
// QFontMetricsF(painter.font()).horizontalAdvance(text) gives it.
double advance(QPainter& painter, const QString& text);
// The advance of `text` in `font` (a font as made, not one bound to a
// paint device), as QFontMetricsF(font).horizontalAdvance(text) gives it.
double advance(const QFont& font, const QString& text);
// `text` cut to `width` in the painter's font, as
// QFontMetricsF(painter.font()).elidedText(text, mode, width) cuts it.
QString elided(QPainter& painter, const QString& text, Qt::TextElideMode mode, double width);

// `text` in `font` wrapped in lines `width` points wide (`wrap` says where
// lines may break), each `spacing` below the one before: its height, and
// drawing it with the first line's top left at `topLeft`. Laid out as
// QTextLayout(text, font) without a paint device.
double spacedHeight(const QFont& font, const QString& text, double width, double spacing,
                    QTextOption::WrapMode wrap);
void drawSpaced(QPainter& painter, const QPointF& topLeft, const QFont& font, const QString& text,
                double width, double spacing, QTextOption::WrapMode wrap);

// How many layouts are kept on this thread (bounded).
int keptCount();

} // namespace Quorvel::LaidOutText
