/*
 * Paints a push button by hand and animates its hover and press. The style's gaps are filled in
 * once, at construction. Pointer and press events set the targets of two springs, whose changes
 * ask for a repaint, and paintEvent reads their current values. Keys take another path: event()
 * claims the press keys before shortcuts do, then keyPressEvent() decides whether the key presses
 * the button or is spent on showing the focus ring.
 */
#include "Quorvel/Design/Widgets/PlainButton.h"
#include "Quorvel/Design/Widgets/Component.h"
#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Design/Tokens/Fonts.h"
#include "Quorvel/Design/Tokens/Shapes.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {
// A field counts as unset when it equals a default QFont or is an invalid colour, so a font equal
// to QFont() is replaced as well.
PlainButtonStyle withDefaults(PlainButtonStyle style) {
    if (style.font == QFont()) style.font = Fonts::system(12);
    if (!style.color.isValid()) style.color = Palette::secondary();
    if (!style.pressedColor.isValid()) style.pressedColor = Palette::tertiary();
    return style;
}
} // namespace

PlainButton::PlainButton(const QString& title, QWidget* parent)
    : PlainButton(title, PlainButtonStyle{}, parent) {}

PlainButton::PlainButton(const QString& title, PlainButtonStyle style, QWidget* parent)
    : QPushButton(title, parent), style_(withDefaults(std::move(style))) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; the ring shows while the keyboard is in use.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setFont(style_.font);
    hover_.setOnChange([this] { update(); });
    scale_.setOnChange([this] { update(); });
    if (style_.pressScale != 1) {
        connect(this, &QAbstractButton::pressed, this,
                [this] { scale_.setTarget(style_.pressScale, Motion::kPress); });
        connect(this, &QAbstractButton::released, this, [this] { scale_.setTarget(1, Motion::kPress); });
    }
}

double PlainButton::labelWidth() const {
    double w = QFontMetricsF(font()).horizontalAdvance(text());
    // A symbol takes a box 1.2 times its size: 11 gives 13.2, and with a spacing of 4 the label
    // grows by 17.2. paintEvent() steps by the same amounts.
    if (style_.symbol) w += style_.symbolSize * 1.2 + style_.spacing;
    if (style_.trailing) w += style_.spacing + style_.trailingSize * 1.2;
    return w;
}

QSize PlainButton::sizeHint() const {
    // A font height of 14.3 rounds up to 15 and gives 19.
    const double h = style_.height > 0 ? style_.height : std::ceil(QFontMetricsF(font()).height()) + 4;
    return QSize(int(std::ceil(labelWidth() + 2 * style_.padding)), int(h));
}

QColor PlainButton::labelColor() const {
    // Held wins over hovered, since the pointer is usually over the button during a press.
    if (isDown()) return style_.pressedColor;
    if (hovered_ && style_.hoverColor) return *style_.hoverColor;
    return style_.color;
}

void PlainButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    // The spring's changes repaint the capsule; the hover colour switches without a spring and
    // needs its own update().
    if (style_.hoverFill > 0) hover_.setTarget(1, Motion::kPress);
    if (style_.hoverColor) update();
    QPushButton::enterEvent(event);
}

void PlainButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    if (style_.hoverFill > 0) hover_.setTarget(0, Motion::kPress);
    if (style_.hoverColor) update();
    QPushButton::leaveEvent(event);
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (const double s = scale_.value(); s != 1) {
        // Moves the origin to the centre and back, so the button shrinks towards its middle and
        // not its top left corner.
        p.translate(centre);
        p.scale(s, s);
        p.translate(-centre);
    }
    // A spring can overshoot, so the amount is held to 0 to 1 and the capsule's opacity stays
    // between nothing and hoverFill.
    if (const double h = std::clamp(hover_.value(), 0.0, 1.0); h > 0.001)
        p.fillPath(Shapes::capsule(QRectF(rect())), Theme::white(style_.hoverFill * h));
    const QColor color = labelColor();
    // The label is centred; with no room to spare it starts at the padding.
    double x = std::max(style_.padding, (width() - labelWidth()) / 2);
    if (style_.symbol) {
        Icons::draw(p, *style_.symbol, QRectF(x, 0, style_.symbolSize * 1.2, height()), style_.symbolSize,
                    color);
        x += style_.symbolSize * 1.2 + style_.spacing;
    }
    const double tw = QFontMetricsF(font()).horizontalAdvance(text());
    p.setFont(font());
    p.setPen(color);
    p.drawText(QRectF(x, 0, tw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (style_.trailing) {
        x += tw + style_.spacing;
        Icons::draw(p, *style_.trailing, QRectF(x, 0, style_.trailingSize * 1.2, height()),
                    style_.trailingSize, color);
    }
    if (FocusVisible::ringShows(this)) {
        // Drops the press scale, so the ring keeps to the widget's edge while the label shrinks.
        p.resetTransform();
        const double half = Component::kFocusRingWidth / 2;
        // Moved in by half the line's width, or the widget's edge would clip its outer half.
        const QRectF ring = QRectF(rect()).adjusted(half, half, -half, -half);
        Component::paintFocusRing(p, ring, ring.height() / 2);
    }
}

bool PlainButton::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (FocusVisible::isPressKey(key)) {
            // Accepting the override makes Qt deliver the key as a normal key press instead of
            // running a shortcut bound to it.
            e->accept();
            return true;
        }
    }
    return QPushButton::event(e);
}

void PlainButton::keyPressEvent(QKeyEvent* e) {
    if (FocusVisible::isPressKey(e)) {
        e->accept();
        // A held key presses once, and a key for which revealInstead() returns true is used up
        // without a press.
        if (e->isAutoRepeat() || FocusVisible::revealInstead(this)) return;
        // Pressed on the key's release, as a click on the button's.
        if (e->key() == Qt::Key_Space) {
            QPushButton::keyPressEvent(e);
            return;
        }
        // Other press keys act at once: click() sends pressed, released and clicked without
        // waiting for the key to come up.
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void PlainButton::focusInEvent(QFocusEvent* e) {
    QPushButton::focusInEvent(e);
    update();
}

void PlainButton::focusOutEvent(QFocusEvent* e) {
    QPushButton::focusOutEvent(e);
    update();
}

} // namespace Quorvel
