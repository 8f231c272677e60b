#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Shell/LiveStatus.h"

namespace Quorvel {

KeepAwake::KeepAwake(IdleInhibitor& inhibitor, std::function<void(const QString&)> flash, QObject* parent)
    : QObject(parent), inhibitor_(inhibitor), flash_(std::move(flash)) {}

KeepAwake::~KeepAwake() {
    if (timer_) timer_->cancel();
    if (retry_) retry_->cancel();
    if (token_) (void)inhibitor_.release(*token_);
}

void KeepAwake::start(QuorvelKit::KeepAwakeOption option) {
    if (!stop(false)) {
        // The old inhibition is still held: it keeps the display awake, and
        // a second one would only be harder to give back.
        flash_(QStringLiteral("Couldn't keep awake"));
        return;
    }
    const auto token = inhibitor_.inhibit(QStringLiteral("Quorvel"), assertionName);
    if (!token) {
        flash_(QStringLiteral("Couldn't keep awake"));
        Q_EMIT changed();
        return;
    }
    token_ = token;
    const auto now = Clock::shared().now();
    endsAt_ = QuorvelKit::KeepAwakeText::endsAt(option, now);
    if (endsAt_) {
        timer_ = MainQueue::after(endsAt_->secondsSince(now), [this] {
            // Not inside the timer's own step: the stop replaces timer_.
            MainQueue::after(0, [this] { stop(true); });
        });
    }
    flash_(QString::fromStdString(QuorvelKit::KeepAwakeText::started(option)));
    Q_EMIT changed();
}

bool KeepAwake::stop(bool announce) {
    if (timer_) timer_->cancel();
    timer_.reset();
    if (retry_) retry_->cancel();
    retry_.reset();
    if (!token_) return true;
    if (!inhibitor_.release(*token_)) {
        // Still held: stay active so no menu claims it is off, tell the
        // user, and try again.
        endsAt_.reset();
        flash_(QStringLiteral("Couldn't turn Keep Awake off"));
        retry_ = MainQueue::after(kReleaseRetry, [this, announce] { stop(announce); });
        Q_EMIT changed();
        return false;
    }
    token_.reset();
    endsAt_.reset();
    if (announce) flash_(QStringLiteral("Keep Awake off"));
    Q_EMIT changed();
    return true;
}

} // namespace Quorvel
