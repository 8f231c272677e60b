#include "Quorvel/Foundation/KeyboardFocus.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace Quorvel::KeyboardFocus {

namespace {
Handler& handler() {
    static Handler h;
    return h;
}

// Watches the application's presses for one view. A press goes first to
// the application's filters, then to the widget under the pointer, so the
// view takes the focus here and a field that takes it on the same press
// keeps it.
class ClickFollower : public QObject {
public:
    explicit ClickFollower(QWidget* view) : QObject(view), view_(view) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
        auto* target = static_cast<QWidget*>(watched);
        if (!view_ || !view_->isVisible() || (target != view_ && !view_->isAncestorOf(target))) return false;
        // A press a child leaves goes on to its parent as a copy with the
        // same time and place.
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->timestamp() == lastStamp_ && press->globalPosition() == lastAt_) return false;
        lastStamp_ = press->timestamp();
        lastAt_ = press->globalPosition();
        request(view_);
        // The pressed widget takes the focus itself when a click gives it
        // (a field); anything else hands it to the view, away from wherever
        // the keyboard was before (a button Tab had reached).
        QWidget* taker = target;
        while (taker->focusProxy())
            taker = taker->focusProxy();
        if (taker == view_ || !(taker->focusPolicy() & Qt::ClickFocus) || !taker->isEnabled())
            view_->setFocus(Qt::MouseFocusReason);
        return false;
    }

private:
    QPointer<QWidget> view_;
    quint64 lastStamp_ = 0;
    QPointF lastAt_{-1e9, -1e9};
};

} // namespace

void setHandler(Handler h) {
    handler() = std::move(h);
}

void request(QWidget* field) {
    if (handler()) handler()(true, field);
}

void release(QWidget* field) {
    if (handler()) handler()(false, field);
}

void followClicks(QWidget* view) {
    if (view && qApp) new ClickFollower(view);
}

} // namespace Quorvel::KeyboardFocus
