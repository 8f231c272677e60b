#pragma once
// The pointer entering or leaving a widget, delivered as the window system's
// events would be, without moving a real pointer.
#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QPointF>
#include <QWidget>

namespace QuorvelTest {

inline void hover(QWidget* w, bool in) {
    if (in) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

} // namespace QuorvelTest
