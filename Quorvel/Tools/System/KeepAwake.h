#pragma once
// Keeps the display awake for a chosen time, or until turned off, through
// the desktop's idle inhibitor. Every action is confirmed with the notch's
// flash. An inhibition that cannot be released stays on record (and on
// screen as active) and the release is tried again.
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
    inline static const QString assertionName = QStringLiteral("Quorvel Keep Awake");

    // `flash` shows a short confirmation (the notch's flash text).
    KeepAwake(IdleInhibitor& inhibitor, std::function<void(const QString&)> flash, QObject* parent = nullptr);
    ~KeepAwake() override;

    bool active() const { return token_.has_value(); }
    std::optional<QuorvelKit::Date> endsAt() const { return endsAt_; }

    void start(QuorvelKit::KeepAwakeOption option);
    // False when the inhibition could not be released (it stays held and a
    // release is tried again later).
    bool stop(bool announce);

Q_SIGNALS:
    void changed();

private:
    IdleInhibitor& inhibitor_;
    std::function<void(const QString&)> flash_;
    std::optional<quint32> token_;
    std::optional<QuorvelKit::Date> endsAt_;
    WorkHandle timer_;
    WorkHandle retry_;
};

} // namespace Quorvel
