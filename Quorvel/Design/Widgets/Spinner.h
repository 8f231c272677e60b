#pragma once
// A small indeterminate progress circle: a faint ring with a bright arc
// that turns once a second, in steps of 1/30 s. It turns on the animation
// driver and only while it is shown: hidden, nothing ticks. It is drawn in
// the panel's secondary white unless given a colour (a light window needs
// a dark one); the ring is that colour at a quarter of its opacity.
#include <QColor>
#include <QWidget>
#include <memory>

namespace Quorvel {

class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr);
    ~Spinner() override;

    bool isSpinning() const;
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // The faint full ring under the arc.
    QColor trackColor() const;
    // Where the arc starts now, in degrees.
    double angle() const { return angle_; }
    QSize sizeHint() const override { return QSize(16, 16); }

    static constexpr double kDegreesPerSecond = 360;
    static constexpr double kStepsPerSecond = 30;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    class Turn;
    std::unique_ptr<Turn> turn_;
    double angle_ = 0;
    QColor color_;
};

} // namespace Quorvel
