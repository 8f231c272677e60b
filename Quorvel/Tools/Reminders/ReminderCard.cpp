/*
 * Draws one reminder as a single large button and animates its tick-off. The flags change the
 * colours at once, while doneAmount_ springs between 0 and 1 and drives the disc, the check mark
 * and the strike line. The card never completes a reminder itself: a press runs the given action,
 * and the owner answers with setDone(). A done card is disabled, so it takes no second press.
 */
#include "Quorvel/Tools/Reminders/ReminderCard.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QPainter>

namespace Quorvel {

ReminderCard::ReminderCard(PortedEventStore::Reminder reminder, bool done, bool overdue,
                           std::optional<QString> due, QColor accent, std::function<void()> action,
                           QWidget* parent)
    : Component(parent), reminder_(std::move(reminder)), done_(done), overdue_(overdue), due_(std::move(due)),
      accent_(accent), doneAmount_(done ? 1 : 0) {
    // doneAmount_ was set straight to its end value, so a card rebuilt while its tick-off is
    // pending appears ticked without playing the animation again.
    setPressStyle(PressStyle::springy(0.97));
    setAction(std::move(action));
    setEnabled(!done_);
    setMinimumHeight(int(kMinHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    doneAmount_.setOnChange([this] { update(); });
    setAccessibleName(QString::fromStdString(reminder_.title) +
                      (overdue_ ? QStringLiteral(", overdue") : QString()));
    setAccessibleDescription(QStringLiteral("Marks the reminder as done"));
}

void ReminderCard::setDone(bool done) {
    // A repeated call returns before the spring is touched, so a running animation is not
    // disturbed.
    if (done_ == done) return;
    done_ = done;
    setEnabled(!done);
    doneAmount_.setTarget(done ? 1 : 0, QuorvelKit::Spring{0.4, 0.75, 0});
    update();
}

// Overdue red wins over the hover highlight and goes as soon as the card is done. Otherwise
// hovering brightens the white from 0.065 to 0.117, or from 0.045 to 0.081 under the neon look.
QColor ReminderCard::fillColor() const {
    if (overdue_ && !done_) return Theme::withOpacity(Palette::down(), 0.08);
    const double base = Theme::isNeon() ? 0.045 : 0.065;
    return Theme::white(base * (isHovered() && !done_ ? 1.8 : 1));
}

QColor ReminderCard::edgeColor() const {
    if (overdue_ && !done_) return Theme::withOpacity(Palette::down(), 0.35);
    return Theme::white(Theme::isMinimal() ? 0.07 : 0.06);
}

double ReminderCard::checkScale() const {
    return isHovered() && !done_ ? 1.1 : 1;
}

void ReminderCard::paint(QPainter& p) {
    // The half-point inset puts the 1-point border on pixel centres and keeps it inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(edgeColor(), 1));
    p.setBrush(fillColor());
    p.drawRoundedRect(r, 12, 12);

    // Check box.
    const double done = doneAmount_.value();
    const QRectF box(11, 9 + 1, 18, 18);
    p.save();
    // Moving to the box's centre and back makes the hover scale grow the check box in place
    // instead of away from the card's corner.
    p.translate(box.center());
    p.scale(checkScale(), checkScale());
    p.translate(-box.center());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(done_ ? accent_ : Theme::fromRgb(reminder_.color), 1.6));
    // The inset is half the 1.6 pen, so the ring's outer edge meets the 18-point box.
    p.drawEllipse(box.adjusted(0.8, 0.8, -0.8, -0.8));
    if (done > 0.01) {
        // At 0.5 the disc is about 9.1 points wide. A spring that passes 1 may swell it to at most
        // about 21.6, while opacity and check mark size stop at their full values.
        const double s = 0.01 + 0.99 * std::clamp(done, 0.0, 1.2);
        const QRectF disc(box.center().x() - 9 * s, box.center().y() - 9 * s, 18 * s, 18 * s);
        if (Theme::isNeon())
            glow_.paint(p, box.adjusted(-8, -8, 8, 8), accent_, 6, {s}, [&](QPainter& g) {
                g.setPen(Qt::NoPen);
                g.setBrush(accent_);
                g.drawEllipse(disc);
            });
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withOpacity(accent_, std::min(1.0, done)));
        p.drawEllipse(disc);
        Icons::draw(p, Symbol("checkmark"), box, 9 * std::max(0.2, std::min(1.0, done)),
                    QColor(0, 0, 0, int(255 * 0.85 * std::min(1.0, done))));
    }
    // Ends the hover scale here, so the text keeps its size.
    p.restore();

    // Title with its strike line.
    const double x = 11 + 18 + 10;
    // Text starts at 39, after margin, box and gap, and stops 11 short of the right edge.
    const double w = width() - x - 11;
    const QFont titleFont = Fonts::system(12.5, Fonts::Weight::medium);
    const QFontMetricsF tm(titleFont);
    const QString title = tm.elidedText(QString::fromStdString(reminder_.title), Qt::ElideRight, w);
    p.setFont(titleFont);
    p.setPen(done_ ? Palette::tertiary() : Palette::text());
    const QRectF titleRect(x, 9, w, tm.height());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (done > 0.001) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::secondary());
        // Grows from the left over the title as drawn, so an elided title is struck through just
        // to its ellipsis. At 0.5 half of it is crossed.
        p.drawRoundedRect(
            QRectF(x, titleRect.center().y() - 0.65, tm.horizontalAdvance(title) * std::min(1.0, done), 1.3),
            0.65, 0.65);
    }

    // Due label and list.
    const QFont meta = Fonts::system(10.5, Fonts::Weight::medium);
    const QFontMetricsF mm(meta);
    const double y = 9 + tm.height() + 4;
    double mx = x;
    p.setFont(meta);
    if (due_) {
        // Depends on overdue_ alone, so a late reminder keeps its red due label after the tick
        // while fill and border turn neutral.
        const QColor colour = overdue_ ? Palette::down() : Palette::secondary();
        Icons::draw(p, overdue_ ? Symbol("exclamationmark.circle.fill") : Symbol("clock"),
                    QRectF(mx, y, 10, mm.height()), 9.5, colour);
        mx += 10 + 3;
        p.setPen(colour);
        p.drawText(QRectF(mx, y, w, mm.height()), Qt::AlignLeft | Qt::AlignVCenter, *due_);
        mx += mm.horizontalAdvance(*due_) + 8;
    }
    // The list takes what is left of the row after the due label, or starts at the title's edge
    // when there is none. The width stops at 0 on a card too narrow for it.
    if (!reminder_.list.empty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::fromRgb(reminder_.color));
        p.drawEllipse(QRectF(mx, y + mm.height() / 2 - 3, 6, 6));
        mx += 6 + 4;
        p.setPen(Palette::tertiary());
        p.drawText(QRectF(mx, y, std::max(0.0, width() - mx - 11), mm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   mm.elidedText(QString::fromStdString(reminder_.list), Qt::ElideRight,
                                 std::max(0.0, width() - mx - 11)));
    }
}

} // namespace Quorvel
