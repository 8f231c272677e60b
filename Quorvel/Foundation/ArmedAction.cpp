#include "Quorvel/Foundation/ArmedAction.h"

#include <QPointer>

namespace Quorvel {

ArmedAction::ArmedAction(QObject* parent) : QObject(parent) {}

ArmedAction::~ArmedAction() {
    // The fall-back holds this object weakly and would do nothing; calling it
    // off just frees its timer sooner.
    if (fallBack_) fallBack_->cancel();
}

void ArmedAction::confirm(const std::function<void()>& action) {
    if (!armed_) {
        arm();
        return;
    }
    disarm();
    if (action) action();
}

void ArmedAction::toggle() {
    if (armed_) {
        disarm();
    } else {
        arm();
    }
}

void ArmedAction::arm() {
    setArmed(true);
    QPointer<ArmedAction> weak(this);
    // The previous fall-back (already run or cancelled) is simply replaced.
    fallBack_ = MainQueue::after(kFallBackSeconds, [weak] {
        if (weak) weak->setArmed(false);
    });
}

void ArmedAction::disarm() {
    if (fallBack_) fallBack_->cancel();
    setArmed(false);
}

void ArmedAction::setArmed(bool armed) {
    if (armed_ == armed) return;
    armed_ = armed;
    Q_EMIT armedChanged(armed);
}

} // namespace Quorvel
