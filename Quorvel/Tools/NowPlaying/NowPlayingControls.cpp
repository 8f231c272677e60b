/*
 * Draws and handles input for a seek bar and a round icon button. The bar keeps the last track
 * reading with the time it was taken and derives the moving position from both, so between
 * readings a repaint is enough. During a drag, a separate value overrides that position in the bar
 * and both labels; release clears it and passes it to the seek callback. The button starts a short
 * bounce on each press and then runs its action.
 */
#include "Quorvel/Tools/NowPlaying/NowPlayingControls.h"

#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Quorvel {

using QuorvelKit::PlaybackText::time;

namespace {
QString timeText(double seconds) {
    return QString::fromStdString(time(seconds));
}
} // namespace

NowPlayingScrubber::NowPlayingScrubber(QuorvelKit::TrackInfo track, QuorvelKit::Date readAt, QColor accent,
                                       std::function<void(double)> seek, QWidget* parent)
    : QWidget(parent), track_(std::move(track)), readAt_(readAt), accent_(accent), seek_(std::move(seek)) {
    setObjectName(QStringLiteral("NowPlayingScrubber"));
    // Without tracking, move events come only with a button held, and hovering over the bar would
    // go unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // A bar the arrows move, not a button Space presses.
    setProperty("quorvelArrowKeys", true);
    // Whether the ring shows can change while focus stays put, so no focus event would trigger
    // this repaint.
    connect(&FocusVisible::shared(), &FocusVisible::changed, this, [this] {
        if (hasFocus()) update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    height_.setOnChange([this] { update(); });
    knob_.setOnChange([this] { update(); });
    describe();
}

// Both values are replaced together, because the age of a reading is measured from readAt. A drag
// in progress is left alone and keeps its own value.
void NowPlayingScrubber::setTrack(const QuorvelKit::TrackInfo& track, QuorvelKit::Date readAt) {
    track_ = track;
    readAt_ = readAt;
    describe();
    update();
}

double NowPlayingScrubber::livePosition() const {
    return track_.livePosition(Clock::shared().now().secondsSince(readAt_));
}

double NowPlayingScrubber::shownFraction() const {
    if (dragValue_) return QuorvelKit::PlaybackText::fraction(*dragValue_, track_.duration);
    return QuorvelKit::PlaybackText::fraction(livePosition(), track_.duration);
}

QString NowPlayingScrubber::leftText() const {
    if (dragValue_) return timeText(*dragValue_);
    // Counts up by itself while playing and stops at the full length; a
    // player reporting more than the length shows the length.
    const double at = track_.playing ? livePosition() : track_.position;
    return timeText(std::clamp(at, 0.0, std::max(track_.duration, 1.0)));
}

// The time left never drops below zero, even if the player reports a position past the end. At 60
// of 240 seconds it shows 180 seconds with a minus sign.
QString NowPlayingScrubber::rightText() const {
    const double d = std::max(track_.duration, 1.0);
    const double at = dragValue_ ? *dragValue_ : track_.playing ? livePosition() : track_.position;
    return QStringLiteral("-") + timeText(std::max(d - at, 0.0));
}

// Uses the position as reported, not the running one, so the description stays the same between
// readings instead of changing every second.
QString NowPlayingScrubber::accessibleValue() const {
    const double length = std::max(track_.duration, 1.0);
    return timeText(std::clamp(track_.position, 0.0, length)) + QStringLiteral(" of ") + timeText(length);
}

void NowPlayingScrubber::describe() {
    setAccessibleName(QStringLiteral("Playback position"));
    setAccessibleDescription(accessibleValue());
}

// Sets the targets only; the springs' change callbacks repaint the bar as it grows from 4 to 6 and
// the knob fades in.
void NowPlayingScrubber::activeChanged() {
    const bool active = isActive();
    height_.setTarget(active ? 6 : 4, Motion::kPress);
    knob_.setTarget(active ? 1 : 0, Motion::kPress);
}

void NowPlayingScrubber::dragTo(double x) {
    const double w = width();
    // Guards the division for a widget with no width. At a width of 200 and a length of 240
    // seconds, x = 50 gives 0.25 and so 60 seconds; an x outside the bar is clamped to its ends.
    const double c = w >= 1 ? x / w : x;
    dragValue_ = std::clamp(c, 0.0, 1.0) * std::max(track_.duration, 1.0);
    activeChanged();
    update();
}

void NowPlayingScrubber::mousePressEvent(QMouseEvent* e) {
    // The bar is centred on y = 7, so a press counts down to 14 and the time labels below do not
    // start a drag.
    if (e->button() != Qt::LeftButton || e->position().y() > 14) return;
    dragTo(e->position().x());
}

void NowPlayingScrubber::mouseMoveEvent(QMouseEvent* e) {
    if (dragValue_ && (e->buttons() & Qt::LeftButton)) dragTo(e->position().x());
    const bool over = barArea().contains(e->position());
    if (over != hover_) {
        hover_ = over;
        activeChanged();
    }
}

void NowPlayingScrubber::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !dragValue_) return;
    const double value = *dragValue_;
    // Cleared before the callback runs, so anything the callback triggers already finds the drag
    // over.
    dragValue_.reset();
    // One seek per drag, when it ends.
    if (seek_) seek_(value);
    activeChanged();
    update();
}

void NowPlayingScrubber::keyPressEvent(QKeyEvent* e) {
    const double length = std::max(track_.duration, 1.0);
    const double at = std::clamp(track_.playing ? livePosition() : track_.position, 0.0, length);
    std::optional<double> to;
    // Arrow keys can carry the keypad modifier on some platforms, so it is ignored. Any other
    // modifier leaves the key to the base class.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Left:
            to = at - kKeyStep;
            break;
        case Qt::Key_Right:
            to = at + kKeyStep;
            break;
        case Qt::Key_Home:
            to = 0.0;
            break;
        case Qt::Key_End:
            // Stops one step short of the end. On a track shorter than a step this is negative,
            // and the clamp below turns it into 0.
            to = length - kKeyStep;
            break;
        default:
            break;
        }
    }
    if (!to) return QWidget::keyPressEvent(e);
    e->accept();
    if (seek_) seek_(std::clamp(*to, 0.0, length));
}

void NowPlayingScrubber::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void NowPlayingScrubber::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

void NowPlayingScrubber::enterEvent(QEnterEvent* e) {
    // The widget also holds the time labels, so entering it is not yet hovering over the bar.
    hover_ = barArea().contains(e->position());
    activeChanged();
}

void NowPlayingScrubber::leaveEvent(QEvent*) {
    hover_ = false;
    activeChanged();
}

void NowPlayingScrubber::showEvent(QShowEvent*) {
    // The bar's own one-second clock, only while it is on screen.
    if (!tick_) {
        // The guarded pointer turns a tick that arrives after the widget is gone into a no-op.
        QPointer<NowPlayingScrubber> self(this);
        tick_ = MainQueue::every(1.0, [self] {
            if (self) self->update();
        });
    }
}

void NowPlayingScrubber::hideEvent(QHideEvent*) {
    if (tick_) tick_->cancel();
    tick_.reset();
}

void NowPlayingScrubber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width();
    const double f = shownFraction();
    const double h = height_.value();
    // Stays centred on y = 7 while its height changes: 5 to 9 at rest, 4 to 10 when active.
    const QRectF track(0, 7 - h / 2, W, h);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::track());
    p.drawPath(Shapes::capsule(track));
    // Never narrower than 6, so the start of a track still shows a rounded piece: 1% of a 200 wide
    // bar would be just 2.
    const QRectF played(0, track.top(), std::max(f * W, 6.0), h);
    if (Theme::isNeon()) {
        static thread_local NeonGlow glow;
        glow.paint(p, played.adjusted(-8, -8, 8, 8), accent_, 4, {played.width(), h}, [&](QPainter& g) {
            g.setPen(Qt::NoPen), g.setBrush(accent_), g.drawPath(Shapes::capsule(played));
        });
    }
    p.setBrush(accent_);
    p.drawPath(Shapes::capsule(played));
    if (knob_.value() > 0.01) {
        // The knob grows from a fifth of its size while it fades in, its radius going from about
        // 1.1 to 5.5.
        const double scale = 0.2 + 0.8 * knob_.value();
        const double r = 5.5 * scale;
        const QPointF c(f * W, 7);
        p.setOpacity(knob_.value());
        p.setBrush(QColor(0, 0, 0, 100));
        p.drawEllipse(c + QPointF(0, 0.5), r + 1, r + 1);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r, r);
        // The labels and the focus ring come next and must not inherit the knob's fade.
        p.setOpacity(1);
    }
    const QFont font = Fonts::system(10.5, Fonts::Weight::semibold, Fonts::Design::rounded);
    p.setFont(font);
    p.setPen(Palette::tertiary());
    const QRectF row(0, 19, W, 14);
    Fonts::drawTabular(p, row, Qt::AlignLeft, leftText());
    Fonts::drawTabular(p, row, Qt::AlignRight, rightText());
    // The keyboard is on the bar: the ring around it.
    if (FocusVisible::ringShows(this)) Component::paintFocusRing(p, QRectF(0.75, 0.75, W - 1.5, 12.5), 6.25);
}

TransportButton::TransportButton(Symbol symbol, double size, std::optional<QColor> primary, QString help,
                                 std::function<void()> action, QWidget* parent)
    : Component(parent), symbol_(symbol), size_(size), primary_(primary) {
    setPressStyle(PressStyle::springy(0.86));
    setAction([this, action = std::move(action)] {
        ++taps_;
        // Each press bounces the icon once.
        bounce_.setValue(1);
        bounce_.animateTo(0, 0.35);
        if (action) action();
    });
    bounce_.setOnChange([this] { update(); });
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(sizeHint());
    // Only the neon look glows; the views are rebuilt when the look changes.
    if (primary_ && Theme::isNeon()) setGlow(10, [this] { return *primary_; });
}

// Changes the icon in place, so a bounce already under way carries on with the new symbol.
void TransportButton::setSymbol(Symbol symbol, QString help) {
    symbol_ = symbol;
    setToolTip(help);
    setAccessibleName(help);
    update();
}

QSize TransportButton::sizeHint() const {
    // Rounded up, so a fractional side is not cut off at the edge.
    const int s = int(std::ceil(side()));
    return QSize(s, s);
}

void TransportButton::paint(QPainter& p) {
    const QRectF box(0, 0, width(), height());
    p.setPen(Qt::NoPen);
    if (primary_) {
        p.setBrush(*primary_);
        p.drawEllipse(box);
    } else if (hoverAmount() > 0.001) {
        p.setBrush(Theme::white(0.14 * hoverAmount()));
        p.drawEllipse(box);
    }
    const QColor ink = primary_ ? QColor(0, 0, 0, int(0.88 * 255)) : Palette::text();
    // The bounce: down a little and back.
    const double drop = std::sin(bounce_.value() * M_PI) * size_ * 0.18;
    Icons::draw(p, symbol_, box.translated(0, drop), size_, ink);
}

} // namespace Quorvel
