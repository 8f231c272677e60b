#pragma once
// Keeps the display awake for a chosen time, or until turned off, through
// the desktop's idle inhibitor. Every action is confirmed with the notch's
// flash. The inhibitor answers asynchronously: a grant that does not come
// within kGrantLimit is reported as a failure (and given back if it comes
// later); an inhibition that cannot be released stays on record, and on
// screen as active with its end time, and the release is tried again.
#ifndef Q_MOC_RUN
#include "QuorvelKit/System/KeepAwakeOption.h"
#endif
#include "Quorvel/Foundation/Clock.h"

#include <QObject>

#include <functional>
#include <optional>

namespace Quorvel {

class IdleInhibitor;

class KeepAwake : public QObject {
    Q_OBJECT
public:
    static constexpr double kReleaseRetry = 30.0;
    static constexpr double kGrantLimit = 3.0;
    inline static const QString assertionName = QStringLiteral("Quorvel Keep Awake");

    // `flash` shows a short confirmation (the notch's flash text).
    KeepAwake(IdleInhibitor& inhibitor, std::function<void(const QString&)> flash, QObject* parent = nullptr);
    ~KeepAwake() override;

    bool active() const { return token_.has_value(); }
    std::optional<QuorvelKit::Date> endsAt() const { return endsAt_; }

    // Both return at once; the outcome arrives as a flash and `changed`.
    void start(QuorvelKit::KeepAwakeOption option);
    void stop(bool announce);

Q_SIGNALS:
    void changed();

private:
    // The moment the inhibition is to end, given the moment it is granted;
    // none for "until turned off".
    using EndsAt = std::function<std::optional<QuorvelKit::Date>(QuorvelKit::Date granted)>;
    // `started` is flashed on a grant; a failure flashes only when `loud`.
    void ask(EndsAt endsAt, QString started, bool loud, quint64 request);
    void lost(quint32 token);
    void resume();
    // Releases the held inhibition; on success runs `then`, on failure
    // flashes `failure` and tries again later.
    void giveBack(bool announce, const QString& failure, std::function<void()> then);
    void cancelWaits();

    IdleInhibitor& inhibitor_;
    std::function<void(const QString&)> flash_;
    std::optional<quint32> token_;
    std::optional<QuorvelKit::Date> endsAt_;
    // The service that held the inhibition left the bus: what the user
    // chose is taken up again (until `resumeUntil_`, or until turned off)
    // as soon as a service grants it.
    bool resuming_ = false;
    std::optional<QuorvelKit::Date> resumeUntil_;
    // Each start or stop is a new request; answers to older ones are stale.
    quint64 request_ = 0;
    bool asking_ = false;
    bool releasing_ = false;
    struct PendingRelease {
        bool announce = false;
        QString failure;
        std::function<void()> then;
    };
    PendingRelease pendingRelease_;
    WorkHandle timer_;
    WorkHandle retry_;
    WorkHandle grantLimit_;
};

} // namespace Quorvel
