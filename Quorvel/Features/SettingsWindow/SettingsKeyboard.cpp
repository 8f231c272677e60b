#include "Quorvel/Features/SettingsWindow/SettingsKeyboard.h"

#include "Quorvel/Design/Widgets/FocusVisible.h"
#include "Quorvel/Features/SettingsWindow/SettingsPalette.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>

namespace Quorvel::SettingsKeyboard {

namespace {

// Scrolls every scroll area around `control` until it shows.
void bringIntoView(QWidget* control) {
    for (QWidget* p = control->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(control, 16, 16);
}

// Rides on one control: draws its ring after it paints, presses it on the
// keys, and brings it into view when the keyboard arrives.
class Reach : public QObject {
public:
    Reach(QWidget* control, Ring ring) : QObject(control), control_(control), ring_(ring) {
        control->installEventFilter(this);
    }
    static Reach* of(QWidget* control) {
        for (QObject* child : control->children())
            if (auto* reach = dynamic_cast<Reach*>(child)) return reach;
        return nullptr;
    }
    void setRing(Ring ring) {
        ring_ = ring;
        control_->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != control_) return false;
        switch (event->type()) {
        case QEvent::Paint:
            paint(event);
            return true;
        case QEvent::ShortcutOverride:
            // A window's shortcut on these keys yields to the control.
            if (control_->isEnabled() && FocusVisible::isPressKey(static_cast<QKeyEvent*>(event)) && pressable()) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason)
                bringIntoView(control_);
            // Text with links: the keyboard arrives on its first link (its
            // last, coming back), which shows, rather than on the text.
            if (qobject_cast<QLabel*>(control_) &&
                (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
                QMetaObject::invokeMethod(
                    control_,
                    [label = QPointer<QWidget>(control_), next = reason == Qt::TabFocusReason] {
                        if (!label || !label->hasFocus()) return;
                        QKeyEvent key(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
                        QCoreApplication::sendEvent(label, &key);
                    },
                    Qt::QueuedConnection);
            control_->update();
            return false;
        }
        case QEvent::FocusOut:
            control_->update();
            return false;
        default:
            return false;
        }
    }

private:
    bool pressable() const {
        return qobject_cast<QAbstractButton*>(control_) || qobject_cast<QComboBox*>(control_);
    }

    void paint(QEvent* event) {
        // The style draws a keyboard frame of its own while the window
        // remembers a Tab; the ring takes its place, shown by the rule of
        // the whole application instead.
        QWidget* window = control_->window();
        const bool tabbed = window->testAttribute(Qt::WA_KeyboardFocusChange);
        if (tabbed) window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        static_cast<QObject*>(control_)->event(event);
        if (tabbed) window->setAttribute(Qt::WA_KeyboardFocusChange, true);
        // Text with links shows the link the keyboard is on itself.
        if (!ringShows(control_) || qobject_cast<QLabel*>(control_)) return;
        QPainter p(control_);
        const QRectF around = ringRect(control_, ring_);
        paintRing(p, around, ring_.radius < 0 ? around.height() / 2 : ring_.radius);
    }

    bool keyPress(QKeyEvent* e) {
        if (!FocusVisible::isPressKey(e) || !control_->isEnabled() || !pressable()) return false;
        if (FocusVisible::revealInstead(control_)) {
            e->accept();
            return true;
        }
        if (e->key() == Qt::Key_Space) return false; // the control's own press, released as a click
        e->accept();
        if (e->isAutoRepeat()) return true;
        if (auto* button = qobject_cast<QAbstractButton*>(control_))
            button->click();
        else if (auto* list = qobject_cast<QComboBox*>(control_))
            list->showPopup();
        return true;
    }

    QWidget* control_;
    Ring ring_;
};

} // namespace

QColor ringColor() {
    return SettingsPalette::accent();
}

QRectF ringRect(const QWidget* control, const Ring& ring) {
    const double half = kRingWidth / 2;
    return QRectF(control->rect()).adjusted(half, half, -half, -half) - ring.inset;
}

void paintRing(QPainter& p, const QRectF& around, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ringColor(), kRingWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(around, radius, radius);
    p.restore();
}

bool ringShows(const QWidget* control) {
    return FocusVisible::ringShows(control);
}

void reach(QWidget* control, Ring ring) {
    if (!control) return;
    if (Reach* existing = Reach::of(control)) {
        existing->setRing(ring);
        return;
    }
    if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
        qobject_cast<QAbstractSlider*>(control))
        control->setFocusPolicy(Qt::TabFocus);
    new Reach(control, ring);
}

} // namespace Quorvel::SettingsKeyboard
