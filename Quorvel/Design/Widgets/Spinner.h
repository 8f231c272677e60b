#pragma once
// A small indeterminate progress circle: a faint ring with a bright arc
// that turns once a second, in steps of 1/30 s. It turns on the animation
// driver and only while it is shown: hidden, nothing ticks.
#include <QWidget>
#include <memory>

namespace Quorvel {

class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr);
    ~Spinner() override;

    bool isSpinning() const;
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
};

} // namespace Quorvel
