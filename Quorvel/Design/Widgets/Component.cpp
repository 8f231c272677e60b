#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Motion/Appear.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace Quorvel {

PressStyle PressStyle::pressable() {
    return {0.95, Motion::kPress, 0};
}
PressStyle PressStyle::springy(double scale) {
    return {scale, QuorvelKit::Spring{0.22, 0.55, 0}, 0.06};
}

Component::Component(QWidget* parent)
    : QWidget(parent), hoverAmount_(0), pressScale_(1, 0.0005), pressStyle_(PressStyle::pressable()) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    hoverAmount_.setOnChange([this] {
        update(); // subclasses light up while hovered
        scaled();
    });
    pressScale_.setOnChange([this] {
        if (pressStyle_.darken > 0) update();
        scaled();
    });
}

Component::~Component() {
    // The entrance lets go of the transition while this is still a whole widget.
    delete entrance_;
    // QWidget's destructor still sends this widget a hover leave (when the
    // pointer is over it) and repaints it through its transition, after the
    // members here are gone: the transition's backdrop, which reads the
    // glow, must not outlive them.
    if (auto* t = GrabbedTransition::find(this)) t->setBackdrop({}, {});
}

void Component::setGlow(double radius, std::function<QColor()> color) {
    glow_ = std::make_unique<NeonPictureGlow>(radius);
    if (auto* t = GrabbedTransition::of(this)) {
        t->setBackdrop(
            [this, color = std::move(color)](QPainter& p, const QPixmap& picture, const QPointF& at) {
                glow_->paint(p, picture, at, color());
            },
            [this] { return glow_->margin(); });
    }
}

void Component::scaled() {
    const double grow = 1 + (hoverScale() - 1) * hoverAmount_.value();
    const GrabbedTransition::Frame frame{1, {}, grow * pressScale_.value()};
    GrabbedTransition* t = frame.atRest() ? GrabbedTransition::find(this) : GrabbedTransition::of(this);
    if (t) t->setFrame(this, frame);
}

void Component::setAction(std::function<void()> action) {
    action_ = std::move(action);
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // What the pointer can press, the keyboard can too.
    if (action_ && !ring_ && focusPolicy() == Qt::NoFocus) {
        ring_ = true;
        setFocusPolicy(Qt::TabFocus);
    }
}

void Component::setAppearIndex(int index) {
    delete entrance_;
    entrance_ = nullptr;
    entrance_ = Entrance::appear(this, index);
}

void Component::setStaggerIndex(int index) {
    delete entrance_;
    entrance_ = nullptr;
    entrance_ = Entrance::staggered(this, index);
}

void Component::click() {
    if (action_ && isEnabled()) action_();
}

void Component::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(p);
    // hasFocus() holds only while the window has the keyboard, so the ring
    // shows exactly when keys would reach this control, and only while the
    // user is on the keyboard.
    if (ringShows()) paintFocusRing(p, focusRingRect(), focusRingRadius());
}

bool Component::ringShows() const {
    return ring_ && FocusVisible::ringShows(this);
}

QRectF Component::focusRingRect() const {
    const double half = kFocusRingWidth / 2;
    return QRectF(rect()).adjusted(half, half, -half, -half);
}

double Component::focusRingRadius() const {
    const QRectF ring = focusRingRect();
    if (ringRadius_ > 0) return ringRadius_;
    if (ringRadius_ == 0) return ring.height() / 2;
    const double side = std::min(ring.width(), ring.height());
    return side <= 40 ? side / 2 : 12;
}

void Component::wearFocusRing(double radius) {
    ring_ = true;
    ringRadius_ = std::max(0.0, radius);
    update();
}

void Component::setKeyboardReachable(double ringRadius) {
    ring_ = true;
    ringRadius_ = std::max(0.0, ringRadius);
    setFocusPolicy(Qt::TabFocus);
    update();
}

QColor Component::focusRingColor() {
    return Theme::white(0.6);
}

void Component::paintFocusRing(QPainter& p, const QRectF& around, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(focusRingColor(), kFocusRingWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(around, radius, radius);
    p.restore();
}

void Component::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (ring_) update();
}

void Component::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (ring_) update();
}

double Component::pressDarkness() const {
    if (pressStyle_.darken <= 0 || pressStyle_.scale == 1) return 0;
    const double amount = (1 - pressScale_.value()) / (1 - pressStyle_.scale);
    return std::clamp(amount, 0.0, 1.0) * pressStyle_.darken;
}

void Component::setHovered(bool hover) {
    if (hover_ == hover) return;
    hover_ = hover;
    hoverAmount_.setTarget(hover ? 1 : 0, Motion::kPress);
    update();
}

void Component::enterEvent(QEnterEvent*) {
    setHovered(true);
}
void Component::leaveEvent(QEvent*) {
    setHovered(false);
}

void Component::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !action_ || !isEnabled()) {
        QWidget::mousePressEvent(e);
        return;
    }
    pressed_ = true;
    if (pressStyle_.scale != 1) pressScale_.setTarget(pressStyle_.scale, pressStyle_.spring);
    e->accept();
}

void Component::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    pressed_ = false;
    pressScale_.setTarget(1, pressStyle_.spring);
    if (rect().contains(e->position().toPoint())) click();
    e->accept();
}

bool Component::event(QEvent* e) {
    // A window's shortcut on Space (the teleprompter's play) yields to the
    // button the keyboard is on.
    if (e->type() == QEvent::ShortcutOverride && action_ && isEnabled() &&
        FocusVisible::isPressKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void Component::keyPressEvent(QKeyEvent* e) {
    if (FocusVisible::isPressKey(e) && action_ && isEnabled()) {
        e->accept();
        if (e->isAutoRepeat()) return;
        // With the ring hidden the key shows where the keyboard is first.
        if (ring_ && FocusVisible::revealInstead(this)) return;
        click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Component::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled() && pressed_) {
            pressed_ = false;
            pressScale_.setTarget(1, pressStyle_.spring);
        }
        update();
    }
    QWidget::changeEvent(e);
}

} // namespace Quorvel
