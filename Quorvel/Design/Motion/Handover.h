#pragma once
// One view giving way to another in the same place: the picture of the one
// that goes fades out while the one that comes fades in, both on the same
// spring, so at every frame their opacities add up to one. The owner (the
// parent of both views) paints the leaving picture under its children.
// Under Reduce Motion the new view is simply there.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Motion/GrabbedTransition.h"

#include <QPointer>
#include <functional>

class QPainter;
class QWidget;

namespace Quorvel {

class Handover {
public:
    // `repaint` is asked to repaint an area of the owner.
    explicit Handover(std::function<void(const QRect&)> repaint);
    ~Handover();
    Handover(const Handover&) = delete;
    Handover& operator=(const Handover&) = delete;

    // `from` gives way to `to`. Call it while `from` still shows (its
    // picture is taken now) and once `to` has its place; either may be
    // null. A handover still running is finished first.
    void run(QWidget* from, QWidget* to, QuorvelKit::Spring spring);
    void paint(QPainter& painter) const { leaving_.paint(painter); }

    bool isAnimating() const { return in_.isAnimating() || leaving_.isAnimating(); }
    // The incoming view's opacity now (1 at rest).
    double incoming() const;
    const LeavingPicture& leaving() const { return leaving_; }

private:
    void moved();
    LeavingPicture leaving_;
    SpringValue in_{1};
    QPointer<QWidget> to_;
};

} // namespace Quorvel
