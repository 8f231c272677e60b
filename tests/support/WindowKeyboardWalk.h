#pragma once
// A keyboard user's way round one window: what the pointer can act on
// there, the stops Tab and Shift+Tab make until they come back to where
// they started, and the window's picture around a control, to tell a
// control wearing its focus ring from the same control without it.
#include "Quorvel/Design/Widgets/KeyboardChain.h"
#include "tests/support/UserInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QScrollBar>
#include <QWidget>

namespace QuorvelTest::WindowKeyboardWalk {

// What a user can press with the pointer in `root` now: the visible,
// enabled pointer targets (Keyboard::isPointerTarget), leaving out the
// parts of a text field (its clear button) and scroll bars, which the
// field and the scrolling to a control stand for.
inline QList<QWidget*> pointerTargets(const QWidget* root) {
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || !Quorvel::Keyboard::isPointerTarget(w)) continue;
        if (qobject_cast<QScrollBar*>(w)) continue;
        bool inField = false;
        for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (qobject_cast<QLineEdit*>(p)) inField = true;
        if (!inField) out << w;
    }
    return out;
}

// A readable name for a control in a failure message.
inline std::string nameOf(const QWidget* w) {
    if (!w) return "(nothing)";
    QString name = w->accessibleName();
    if (name.isEmpty()) name = w->objectName();
    return (QString::fromLatin1(w->metaObject()->className()) + " \"" + name + "\"").toStdString();
}

// Presses Tab (Shift+Tab when `forward` is false) in `window` until the
// keyboard is back where it was, at most `limit` times. The controls it
// stopped on, in order, each once, starting with the one it was on (or,
// with no control focused, the first it reached); empty when it never came
// back (the walk stuck or wandered), and then `trail` holds where it went.
inline QList<QWidget*> round(QWidget* window, bool forward, QStringList* trail = nullptr, int limit = 400) {
    QList<QWidget*> stops;
    // The window itself holding the keyboard is no stop.
    if (QWidget* start = QApplication::focusWidget(); start && start != window) stops << start;
    const auto lost = [&](QWidget* now) {
        if (trail) {
            for (QWidget* stop : stops)
                *trail << QString::fromStdString(nameOf(stop));
            *trail << QStringLiteral("then ") + QString::fromStdString(nameOf(now));
        }
        return QList<QWidget*>{};
    };
    for (int i = 0; i < limit; ++i) {
        UserInput::key(window, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        if (!now) return lost(now);
        if (!stops.isEmpty() && now == stops.front()) return stops;
        if (stops.contains(now)) return lost(now); // a loop that skips the start
        stops << now;
    }
    return lost(QApplication::focusWidget());
}

// The stops of a round the other way from the same start: the start, then
// the others in reverse.
inline QList<QWidget*> reversed(const QList<QWidget*>& round) {
    QList<QWidget*> out;
    if (round.isEmpty()) return out;
    out << round.front();
    for (qsizetype i = round.size() - 1; i > 0; --i)
        out << round[i];
    return out;
}

// The window's picture of `control` and a margin around it.
inline QImage around(const QWidget* control, int margin = 3) {
    QWidget* window = control->window();
    const QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
    return window->grab(r.adjusted(-margin, -margin, margin, margin)).toImage();
}

} // namespace QuorvelTest::WindowKeyboardWalk
