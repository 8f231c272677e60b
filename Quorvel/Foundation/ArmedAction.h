#pragma once
// The two-step confirmation behind destructive "clear" buttons: the first
// press arms, a second press within three seconds acts, and an armed button
// falls back by itself three seconds after arming. Main thread only.
#include "Quorvel/Foundation/Clock.h"

#include <QObject>

#include <functional>

namespace Quorvel {

class ArmedAction : public QObject {
    Q_OBJECT
public:
    static constexpr double kFallBackSeconds = 3.0;

    explicit ArmedAction(QObject* parent = nullptr);
    ~ArmedAction() override;

    bool armed() const { return armed_; }

    // Armed: disarms, then runs `action` once, synchronously. Disarmed:
    // only arms; `action` is not run.
    void confirm(const std::function<void()>& action);
    // Armed: disarms without acting. Disarmed: arms.
    void toggle();

Q_SIGNALS:
    void armedChanged(bool armed);

private:
    void arm();
    void disarm();
    void setArmed(bool armed);

    bool armed_ = false;
    WorkHandle fallBack_; // replaced on every arming; may have run already
};

} // namespace Quorvel
