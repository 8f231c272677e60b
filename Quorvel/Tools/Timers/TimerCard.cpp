/*
 * Keeps the figure and caption in step with the live status and paints them. refresh() does all
 * the state work: construction, a changed end time, showing the card and each tick lead to it, and
 * it then decides whether ticking should go on. The time left is worked out from the end time on
 * every call rather than counted down, so a late tick causes no drift.
 */
#include "Quorvel/Tools/Timers/TimerCard.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Shell/LiveStatus.h"
#include "QuorvelKit/Timers/CountdownClock.h"

#include <QPainter>
#include <QPointer>

namespace Quorvel {

TimerCard::TimerCard(LiveStatus& live, QWidget* parent) : QWidget(parent), live_(live) {
    setObjectName(QStringLiteral("TimerCard"));
    connect(&live_, &LiveStatus::timerEndsAtChanged, this, [this] { refresh(); });
    refresh();
}

TimerCard::~TimerCard() {
    if (tick_) tick_->cancel();
}

void TimerCard::refresh() {
    const auto end = live_.timerEndsAt();
    counting_ = end.has_value();
    if (!end) {
        figure_ = QStringLiteral("25:00");
        caption_ = QStringLiteral("Start a focus session");
    } else {
        // A past end reads zero until the store clears it.
        const double left = std::max(0.0, end->secondsSince(Clock::shared().now()));
        figure_ = QString::fromStdString(QuorvelKit::CountdownClock::text(left));
        caption_ = QStringLiteral("Running");
    }
    setAccessibleName(QStringLiteral("Timer"));
    setAccessibleDescription(figure_ + QStringLiteral(", ") + caption_);
    // During construction the card is not yet visible, so no tick starts then; showEvent() calls
    // back here once it is.
    const bool wantsTicks = counting_ && isVisible();
    // A pending tick is kept, so refreshes caused by the signal don't restart its one-second
    // rhythm.
    if (wantsTicks && !(tick_ && tick_->isPending())) {
        // The callback holds a guarded pointer, so a tick that outlives the card does nothing.
        QPointer<TimerCard> self(this);
        tick_ = MainQueue::every(1.0, [self] {
            if (self) self->refresh();
        });
    } else if (!wantsTicks && tick_) {
        tick_->cancel();
        tick_.reset();
    }
    update();
}

void TimerCard::showEvent(QShowEvent*) {
    refresh();
}

void TimerCard::hideEvent(QHideEvent*) {
    // The figure may fall behind while the card is hidden; showEvent() brings it up to date.
    if (tick_) tick_->cancel();
    tick_.reset();
}

void TimerCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Theme::accent(ToolID::timers);
    const QFont figureFont = counting_ ? Fonts::system(26, Fonts::Weight::bold, Fonts::Design::rounded)
                                       : Fonts::system(26, Fonts::Weight::bold, Fonts::Design::rounded);
    const QFontMetricsF fm(figureFont);
    const QRectF figureRect(0, 0, width(), fm.height());
    const QColor figureColour = counting_ ? accent : (Theme::isMinimal() ? QColor(Qt::white) : accent);
    if (counting_ && Theme::isNeon()) {
        // One glow object serves all cards on the thread. It is painted before the sharp figure,
        // so it lies beneath, and the figure's hash gives it a value that follows the text.
        static thread_local NeonGlow glow;
        glow.paint(p, figureRect.adjusted(-10, -10, 10, 10), accent, 8, {double(qHash(figure_))},
                   [&](QPainter& g) {
                       g.setFont(figureFont);
                       g.setPen(accent);
                       Fonts::drawTabular(g, figureRect, Qt::AlignLeft, figure_);
                   });
    }
    p.setFont(figureFont);
    p.setPen(figureColour);
    Fonts::drawTabular(p, figureRect, Qt::AlignLeft, figure_);
    p.setFont(Fonts::system(11));
    p.setPen(Palette::secondary());
    // The caption sits 4 below the figure's line, whose height comes from the font.
    p.drawText(QRectF(0, fm.height() + 4, width(), 16), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

} // namespace Quorvel
