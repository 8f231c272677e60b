#pragma once
// The limit watch turns the coding agents' plan-limit snapshots into the
// closed notch's limit figure (the glance) and into limit cards, one per
// step a window crosses. A 30-second poll of the limit reports runs only
// while limit alerts are on or the closed notch shows the limit figure.
#ifndef Q_MOC_RUN
#include "Quorvel/Foundation/Clock.h"
#include "QuorvelKit/Agents/LimitAlerts.h"
#endif

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>

namespace Quorvel {

class AIUsageStore;
class AppSettings;
class AgentAlerts;

class LimitWatch : public QObject {
    Q_OBJECT
public:
    static constexpr double kPollInterval = 30;

    LimitWatch(AIUsageStore& store, AppSettings& settings, AgentAlerts& alerts, QObject* parent = nullptr);
    ~LimitWatch() override;

    // Subscribes to the snapshots and the two switches; once.
    void start();

    const std::optional<QuorvelKit::LimitGlance>& glance() const { return glance_; }
    const QuorvelKit::LimitAlertTracker& tracker() const { return tracker_; }
    bool polling() const { return timer_ != nullptr; }

    // The steps, public for tests.
    void setTimer(bool alerts, bool glance);
    void tick();
    void evaluate(const std::map<QuorvelKit::AIProvider, QuorvelKit::AILimitSnapshot>& snapshots);

Q_SIGNALS:
    void glanceChanged();

private:
    void switchesChanged();

    AIUsageStore& store_;
    AppSettings& settings_;
    AgentAlerts& alerts_;
    std::optional<QuorvelKit::LimitGlance> glance_;
    QuorvelKit::LimitAlertTracker tracker_;
    WorkHandle timer_;
    bool started_ = false;
};

} // namespace Quorvel
