/*
 * Runs one spring from 0 to 1 and, on each change, hands the incoming view's opacity to its
 * GrabbedTransition, while LeavingPicture fades the old view on an equal spring.
 */
#include "Quorvel/Design/Motion/Handover.h"

#include <QWidget>
#include <algorithm>

namespace Quorvel {

Handover::Handover(std::function<void(const QRect&)> repaint) : leaving_(std::move(repaint)) {
    in_.setOnChange([this] { moved(); });
}

Handover::~Handover() {
    if (auto* t = GrabbedTransition::find(to_)) t->setFrame(this, {});
}

double Handover::incoming() const {
    return std::clamp(in_.value(), 0.0, 1.0);
}

void Handover::run(QWidget* from, QWidget* to, QuorvelKit::Spring spring) {
    if (to_ && to_ != to)
        if (auto* t = GrabbedTransition::find(to_)) t->setFrame(this, {});
    to_ = to;
    leaving_.take(from, spring);
    in_.setValue(0);
    in_.setTarget(1, spring);
    moved();
}

void Handover::moved() {
    if (!to_) return;
    GrabbedTransition::Frame frame;
    if (in_.isAnimating()) frame.opacity = incoming();
    // At rest only an existing transition is looked up, so clearing the frame never installs an
    // effect.
    GrabbedTransition* t = frame.atRest() ? GrabbedTransition::find(to_) : GrabbedTransition::of(to_);
    if (t) t->setFrame(this, frame);
}

} // namespace Quorvel
