#include "Quorvel/Tools/System/KeepAwake.h"
#include "Quorvel/Platform/IdleInhibitor.h"
#include "Quorvel/Shell/LiveStatus.h"

#include <QPointer>

#include <utility>

namespace Quorvel {
namespace {
const QString couldNotStart = QStringLiteral("Couldn't keep awake");
const QString couldNotStop = QStringLiteral("Couldn't turn Keep Awake off");
} // namespace

KeepAwake::KeepAwake(IdleInhibitor& inhibitor, std::function<void(const QString&)> flash, QObject* parent)
    : QObject(parent), inhibitor_(inhibitor), flash_(std::move(flash)) {
    QPointer<KeepAwake> self(this);
    inhibitor_.watch(
        [self](quint32 token) {
            if (self) self->lost(token);
        },
        [self] {
            if (self && self->resuming_ && !self->token_ && !self->asking_) self->resume();
        });
}

KeepAwake::~KeepAwake() {
    inhibitor_.watch({}, {});
    cancelWaits();
    // A grant still on its way finds this object gone and is given back.
    if (token_) inhibitor_.release(*token_, {});
}

void KeepAwake::cancelWaits() {
    for (WorkHandle* handle : {&timer_, &retry_, &grantLimit_}) {
        if (*handle) (*handle)->cancel();
        handle->reset();
    }
}

void KeepAwake::start(QuorvelKit::KeepAwakeOption option) {
    const quint64 request = ++request_;
    cancelWaits();
    asking_ = false;
    resuming_ = false;
    auto endsAt = [option](QuorvelKit::Date now) { return QuorvelKit::KeepAwakeText::endsAt(option, now); };
    const QString started = QString::fromStdString(QuorvelKit::KeepAwakeText::started(option));
    if (!token_) {
        ask(endsAt, started, true, request);
        return;
    }
    // The old inhibition goes first: while it is held it keeps the display
    // awake, and a second one would only be harder to give back.
    giveBack(false, couldNotStart, [this, endsAt, started, request] {
        if (request == request_) ask(endsAt, started, true, request);
    });
}

void KeepAwake::stop(bool announce) {
    ++request_; // a grant still on its way is given back when it comes
    cancelWaits();
    asking_ = false;
    const bool wasResuming = std::exchange(resuming_, false);
    if (!token_) {
        if (wasResuming) {
            if (announce) flash_(QStringLiteral("Keep Awake off"));
            Q_EMIT changed();
        }
        return;
    }
    giveBack(announce, couldNotStop, {});
}

void KeepAwake::lost(quint32 token) {
    // A release under way ends it, and says so, whatever the service did.
    if (token_ != token || releasing_) return;
    // Nothing holds the display awake any more: say Off until a service
    // grants the user's choice again.
    const auto until = endsAt_;
    token_.reset();
    endsAt_.reset();
    if (timer_) timer_->cancel();
    timer_.reset();
    const bool timeLeft = !until || Clock::shared().now() < *until;
    resuming_ = timeLeft;
    resumeUntil_ = until;
    Q_EMIT changed();
    if (resuming_) resume();
}

void KeepAwake::resume() {
    const quint64 request = ++request_;
    cancelWaits();
    const auto until = resumeUntil_;
    if (until && !(Clock::shared().now() < *until)) {
        resuming_ = false;
        return;
    }
    ask([until](QuorvelKit::Date) { return until; }, {}, false, request);
}

void KeepAwake::ask(EndsAt endsAt, QString started, bool loud, quint64 request) {
    asking_ = true;
    grantLimit_ = MainQueue::after(kGrantLimit, [this, request, loud] {
        if (request != request_ || !asking_) return;
        asking_ = false;
        ++request_; // the grant, if it ever comes, is not kept
        if (loud) flash_(couldNotStart);
        Q_EMIT changed();
    });
    QPointer<KeepAwake> self(this);
    inhibitor_.inhibit(QStringLiteral("Quorvel"), assertionName,
                       [self, request, endsAt, started, loud](std::optional<quint32> token, const QString&) {
                           if (!self || request != self->request_ || !self->asking_) return false;
                           self->asking_ = false;
                           if (self->grantLimit_) self->grantLimit_->cancel();
                           if (!token) {
                               if (loud) self->flash_(couldNotStart);
                               Q_EMIT self->changed();
                               return false;
                           }
                           self->token_ = token;
                           self->resuming_ = false;
                           const auto now = Clock::shared().now();
                           self->endsAt_ = endsAt(now);
                           if (self->endsAt_) {
                               self->timer_ = MainQueue::after(self->endsAt_->secondsSince(now), [self] {
                                   // Not inside the timer's own step: the stop replaces timer_.
                                   MainQueue::after(0, [self] {
                                       if (self) self->stop(true);
                                   });
                               });
                           }
                           if (!started.isEmpty()) self->flash_(started);
                           Q_EMIT self->changed();
                           return true;
                       });
}

void KeepAwake::giveBack(bool announce, const QString& failure, std::function<void()> then) {
    // The latest wish is what happens once the inhibition is gone: a choice
    // made while a release is under way waits for it rather than being lost.
    pendingRelease_ = PendingRelease{announce, failure, std::move(then)};
    if (releasing_) return;
    releasing_ = true;
    const quint32 token = *token_;
    QPointer<KeepAwake> self(this);
    inhibitor_.release(token, [self, token](bool released, const QString&) {
        if (!self) return;
        self->releasing_ = false;
        PendingRelease wish = std::exchange(self->pendingRelease_, {});
        if (self->token_ != token) return;
        if (!released) {
            // Still held: stay active, with its end time, so no menu claims
            // it is off; tell the user, and try again.
            self->flash_(wish.failure);
            KeepAwake* keep = self.data();
            const bool announce = wish.announce;
            self->retry_ = MainQueue::after(kReleaseRetry, [keep, announce] { keep->stop(announce); });
            Q_EMIT self->changed();
            return;
        }
        self->token_.reset();
        self->endsAt_.reset();
        if (wish.announce) self->flash_(QStringLiteral("Keep Awake off"));
        Q_EMIT self->changed();
        if (wish.then) wish.then();
    });
}

} // namespace Quorvel
