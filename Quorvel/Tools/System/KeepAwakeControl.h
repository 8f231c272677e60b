#pragma once
// The compact Keep Awake capsule: off, a menu of the four choices; on, the
// time left and a button that turns it off. The time left is redrawn every
// 30 s, only while the pill is on screen.
#include <QColor>
#include <QTimer>
#include <QWidget>

namespace Quorvel {

class KeepAwake;

class KeepAwakeControl : public QWidget {
    Q_OBJECT
public:
    KeepAwakeControl(KeepAwake& keep, QColor accent, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {140, 26}; }
    QString statusText() const;
    bool ticking() const { return tick_.isActive(); }
    // Where the close button sits while on: "Turn Keep Awake off", a real
    // control (click, or Tab and Space) with that tooltip.
    QRectF closeRect() const;
    QWidget* closeButton() const { return close_; }
    // Opens the choices while off (tests pick an entry by index).
    void choose(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void sync();
    // The four choices under the pill, while off.
    void openMenu();
    QWidget* close_;
    KeepAwake& keep_;
    QColor accent_;
    QTimer tick_;
};

} // namespace Quorvel
