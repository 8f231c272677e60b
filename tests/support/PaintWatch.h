#pragma once
// Records where a widget is repainted: the union of the regions of the
// paint events it receives from the window (not from render()), so a test
// can tell how much of a view an animation frame redraws.
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace QuorvelTest {

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override {
        if (widget_) widget_->removeEventFilter(this);
    }
    // Lets pending repaints happen, then forgets what was painted so far.
    void reset() {
        QCoreApplication::processEvents();
        painted_ = QRegion();
        paints_ = 0;
    }
    // Lets pending repaints happen and tells what was painted since reset().
    QRegion painted() {
        QCoreApplication::processEvents();
        return painted_;
    }
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            painted_ += static_cast<QPaintEvent*>(event)->region();
            ++paints_;
        }
        return false;
    }

private:
    QWidget* widget_;
    QRegion painted_;
    int paints_ = 0;
};

} // namespace QuorvelTest
