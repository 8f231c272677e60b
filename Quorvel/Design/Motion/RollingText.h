#pragma once
// A figure whose changed characters roll into place, the one way every
// number in the panel changes: the characters that differ leave in the
// counting direction while their successors come in behind them, and the
// characters that stay the same stand still. When the text changes length
// the whole figure rolls. It is a painter helper, not a widget, so a card
// that paints several figures owns one per figure.
#include "Quorvel/Design/Motion/AnimationDriver.h"

#include <QRectF>
#include <QString>

#include <functional>

class QFont;
class QPainter;

namespace Quorvel {

class RollingText {
public:
    explicit RollingText(QString text = {});

    // Shows `text`. When it differs from what is shown, the change rolls
    // with `spring`; `countingDown` rolls the other way (old figures drop,
    // new ones come from above). Under Reduce Motion it changes at once.
    void setText(const QString& text, QuorvelKit::Spring spring, bool countingDown = false);
    // Shows `text` at once, without a roll (the first figure a view shows).
    void jumpTo(const QString& text);
    // Takes over what `other` shows, a roll in flight included, so a view
    // built afresh in place of another goes on where the old one was.
    void continueFrom(const RollingText& other, QuorvelKit::Spring spring);

    const QString& text() const { return text_; }
    // The figure the roll leaves, while it runs.
    const QString& previous() const { return previous_; }
    bool isRolling() const { return roll_.isAnimating() && previous_ != text_; }
    // 0 when a change starts, 1 once it settled (the spring may overshoot).
    double progress() const { return roll_.value(); }

    // Called on every frame of a roll; a widget passes update().
    void setOnChange(std::function<void()> callback) { roll_.setOnChange(std::move(callback)); }

    // Paints the figure in tabular figures with `font` and the painter's
    // pen, aligned in `rect` by `align` (left, centre or right; vertically
    // the capitals are centred). Rolling characters travel `travel` points
    // (0: the font's line height × 0.45) and never leave `rect`'s height
    // plus that travel's half on either side.
    void paint(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QFont& font,
               double travel = 0) const;

private:
    QString text_;
    QString previous_;
    bool countingDown_ = false;
    SpringValue roll_{1};
};

} // namespace Quorvel
