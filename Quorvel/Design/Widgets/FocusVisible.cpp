#include "Quorvel/Design/Widgets/FocusVisible.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace Quorvel {

FocusVisible::FocusVisible() {
    if (qApp) qApp->installEventFilter(this);
}

FocusVisible& FocusVisible::shared() {
    static auto* state = new FocusVisible; // lives as long as the application's input
    return *state;
}

bool FocusVisible::isOn() {
    return shared().on_;
}

void FocusVisible::setOn(bool on) {
    shared().set(on);
}

void FocusVisible::set(bool on) {
    if (on_ == on) return;
    on_ = on;
    // The control that has the keyboard gains or loses its ring, and so do
    // those it stands in for (a field around its editor).
    for (QWidget* w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (w->hasFocus()) w->update();
    Q_EMIT changed(on_);
}

bool FocusVisible::ringShows(const QWidget* widget) {
    return widget && isOn() && widget->hasFocus();
}

bool FocusVisible::isPressKey(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool FocusVisible::revealInstead(const QWidget* widget) {
    FocusVisible& state = shared();
    if (state.on_) return false;
    if (widget && state.pointerFocused_ == widget) return false;
    state.set(true);
    return true;
}

bool FocusVisible::isMovingKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool FocusVisible::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key reaches the window first and then the focus widget: the
        // widget's copy is the one that counts.
        if (watched->isWidgetType() && isMovingKey(static_cast<QKeyEvent*>(event)->key())) set(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        set(false);
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MouseFocusReason)
                pointerFocused_ = widget;
            else if (!(reason == Qt::ActiveWindowFocusReason && pointerFocused_ == widget))
                pointerFocused_ = nullptr;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace Quorvel
