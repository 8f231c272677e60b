#include "Quorvel/Design/Widgets/Spinner.h"
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"
#include "Quorvel/Design/Tokens/Theme.h"

#include <QPainter>
#include <cmath>

namespace Quorvel {

// The turning itself: an animation without a target that runs until it is
// stopped. The arc moves in whole steps, so the spinner repaints at the
// step rate whatever the frame rate.
class Spinner::Turn : public Animation {
public:
    explicit Turn(Spinner& spinner) : spinner_(spinner) {}
    void start() {
        if (isAnimating()) return;
        startedAt_ = driver().now() - spinner_.angle_ / kDegreesPerSecond;
        startTicking();
    }
    void stop() { stopTicking(); }

private:
    bool step(double now) override {
        const double stepDegrees = kDegreesPerSecond / kStepsPerSecond;
        const double steps = std::floor((now - startedAt_) * kStepsPerSecond);
        const double angle = std::fmod(steps * stepDegrees, 360.0);
        if (angle != spinner_.angle_) {
            spinner_.angle_ = angle;
            // Inside a card that is still coming in (drawn as one picture),
            // only the spinner's square is drawn again.
            GrabbedTransition::updatePart(&spinner_, spinner_.rect());
        }
        return true;
    }
    // Motion switched off, or a new frame source: it stands still.
    void finishNow() override { stopTicking(); }

    Spinner& spinner_;
    double startedAt_ = 0;
};

Spinner::Spinner(QWidget* parent)
    : QWidget(parent), turn_(std::make_unique<Turn>(*this)), color_(Palette::secondary()) {
    setAccessibleName(QStringLiteral("Loading"));
}

void Spinner::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QColor Spinner::trackColor() const {
    QColor track = color_;
    track.setAlphaF(color_.alphaF() * 0.25f);
    return track;
}

Spinner::~Spinner() = default;

bool Spinner::isSpinning() const {
    return turn_->isAnimating();
}

void Spinner::showEvent(QShowEvent*) {
    turn_->start();
}

void Spinner::hideEvent(QHideEvent*) {
    turn_->stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height()) - 3;
    const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(trackColor(), 2));
    p.drawEllipse(r);
    p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, int(-angle_ * 16), 100 * 16);
}

} // namespace Quorvel
