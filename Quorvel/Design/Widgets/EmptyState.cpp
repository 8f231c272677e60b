/*
 * Centres a badge, a title, an optional message and an optional button as one column. layout()
 * works out the column for a size and is the one source of positions: paint() draws from it,
 * resizeEvent() places the button by it and sizeHint() takes its height. The first show starts a
 * spring in float_ that carries the badge to its resting place, and its changes repaint just the
 * strip the badge crosses, measured from the value paint() last recorded.
 */
#include "Quorvel/Design/Widgets/EmptyState.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Widgets/Buttons.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/LaidOutText.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

namespace {
QFont titleFont() {
    return Fonts::system(14, Fonts::Weight::semibold);
}
QFont messageFont() {
    return Fonts::system(12);
}
constexpr double kBadge = 54;
constexpr double kSpacing = 8;
} // namespace

EmptyState::EmptyState(Symbol symbol, QString title, std::optional<QString> message, QColor accent,
                       std::optional<QString> actionTitle, std::function<void()> action, QWidget* parent)
    : Component(parent), symbol_(symbol), title_(std::move(title)), message_(std::move(message)),
      accent_(accent), float_(0) {
    setPressStyle(PressStyle::none());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    float_.setOnChange([this] { badgeMoved(); });
    if (actionTitle && action) {
        button_ = new AccentButton(*actionTitle, std::nullopt, accent_, std::move(action), this);
        button_->setAppearIndex(0);
    }
    setAppearIndex(0);
    setAccessibleName(title_);
}

void EmptyState::showEvent(QShowEvent*) {
    if (floated_) return;
    floated_ = true;
    float_.setTarget(1, kSettleSpring);
}

EmptyState::Layout EmptyState::layout(double w, double h) const {
    // One result is kept, keyed by size alone, so code that changes the title, message or button
    // after a layout must also clear it. sizeHint() replaces it with its own 420 by 0 entry.
    if (laidOut_ && laidOut_->first == QSizeF(w, h)) return laidOut_->second;
    Layout l;
    const double titleH = QFontMetricsF(titleFont()).height();
    double total = kBadge + kSpacing + titleH;
    QRectF msg;
    if (message_) {
        const double mw = std::min(kMessageWidth, std::max(40.0, w - 24));
        msg = QFontMetricsF(messageFont())
                  .boundingRect(QRectF(0, 0, mw, 10000), Qt::AlignHCenter | Qt::TextWordWrap, *message_);
        // The measured rectangle can be narrower than the wrap width; restoring mw gives paint()
        // the same width to wrap in as was measured.
        msg.setWidth(mw);
        total += kSpacing + msg.height();
    }
    const QSize bs = button_ ? button_->sizeHint() : QSize();
    if (button_) total += kSpacing + 4 + bs.height();
    // With a title 17 high and nothing else, total is 54 + 8 + 17 = 79, so a height of 200 puts
    // the badge at 60.5. A height below the total starts at 0 and runs past the bottom.
    double y = std::max(0.0, (h - total) / 2);
    l.badge = QRectF((w - kBadge) / 2, y, kBadge, kBadge);
    y += kBadge + kSpacing;
    l.title = QRectF(0, y, w, titleH);
    y += titleH;
    if (message_) {
        y += kSpacing;
        l.message = QRectF((w - msg.width()) / 2, y, msg.width(), msg.height());
        y += msg.height();
    }
    if (button_) {
        y += kSpacing + 4;
        l.button = QRectF((w - bs.width()) / 2, y, bs.width(), bs.height());
        y += bs.height();
    }
    l.height = total;
    laidOut_.emplace(QSizeF(w, h), l);
    return l;
}

QRectF EmptyState::badgeRect() const {
    return layout(width(), height()).badge.translated(0, badgeOffset());
}
QRectF EmptyState::titleRect() const {
    return layout(width(), height()).title;
}
std::optional<QRectF> EmptyState::messageRect() const {
    return layout(width(), height()).message;
}

QRect EmptyState::badgeSweep(double fromFloat, double toFloat) const {
    const QRectF badge = layout(width(), height()).badge;
    // Going from 0 to 0.5 moves the badge from 6 to 3 below its rest, a strip 57 high before the
    // glow is added. The 6 must agree with badgeOffset(), which paint() uses.
    const QRectF from = badge.translated(0, 6 * (1 - fromFloat));
    const QRectF to = badge.translated(0, 6 * (1 - toFloat));
    // The glow (neon) reaches past the disc; a pixel more for antialiasing.
    const double reach = NeonGlow::reach(kGlowRadius) + 1;
    return (from | to).adjusted(-reach, -reach, reach, reach).toAlignedRect() & rect();
}

void EmptyState::badgeMoved() {
    // The badge settles over a second or more with a bounce; only the strip
    // it moves through is drawn again, not the title and message, nor
    // (through GrabbedTransition) the whole picture of a view entering.
    const double now = float_.value();
    // The strip starts from the value last painted, since that is where the badge still stands on
    // screen; before the first paint, now serves as both ends.
    const QRect sweep = badgeSweep(paintedFloat_.value_or(now), now);
    if (!sweep.isEmpty()) GrabbedTransition::updatePart(this, sweep);
}

QSize EmptyState::sizeHint() const {
    // Height 0 puts the column at the top without affecting l.height; the 24 added leaves about 12
    // above and below.
    const Layout l = layout(420, 0);
    return QSize(420, int(std::ceil(l.height)) + 24);
}

void EmptyState::resizeEvent(QResizeEvent*) {
    if (button_) button_->setGeometry(layout(width(), height()).button.toRect());
}

void EmptyState::paint(QPainter& p) {
    const Layout l = layout(width(), height());
    paintedFloat_ = float_.value();
    const QRectF badge = l.badge.translated(0, badgeOffset());
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withOpacity(accent_, 0.12));
    p.drawEllipse(badge);
    glow_.paint(p, badge, accent_, kGlowRadius, {badge.width()},
                [&](QPainter& gp) { Icons::draw(gp, symbol_, badge, 24, Qt::black); });
    Icons::draw(p, symbol_, badge, 24, accent_);

    p.setFont(titleFont());
    p.setPen(Palette::text());
    LaidOutText::draw(p, l.title, Qt::AlignHCenter | Qt::AlignVCenter, title_);
    // layout() sets l.message exactly when message_ has a value, so *message_ can be read here.
    if (l.message) {
        p.setFont(messageFont());
        p.setPen(Palette::secondary());
        LaidOutText::draw(p, *l.message, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, *message_);
    }
}

} // namespace Quorvel
