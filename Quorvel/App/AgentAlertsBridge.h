#pragma once
// The settings window's view of the running alert centre: the Agents and
// General pages read and switch the real hooks, card settings and limit
// steps, and their sample buttons drop real cards.
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"

#include <QPointer>

namespace Quorvel {

class AgentAlerts;

class AgentAlertsBridge : public AgentAlertsLink {
    Q_OBJECT
public:
    explicit AgentAlertsBridge(AgentAlerts& alerts, QObject* parent = nullptr);

    bool claudeOn() const override;
    bool codexOn() const override;
    std::optional<QString> lastError() const override;
    bool sound() const override;
    void setSound(bool on) override;
    double seconds() const override;
    void setSeconds(double seconds) override;
    bool limitAlerts() const override;
    void setLimitAlerts(bool on) override;
    std::set<QuorvelKit::LimitAlertKind> limitSteps() const override;
    void setLimitSteps(const std::set<QuorvelKit::LimitAlertKind>& steps) override;
    void saveLimitSteps() override;
    std::vector<Event> history() const override;
    void refreshHookState() override;
    void refreshHookStateInBackground() override;
    QString hookExecutable() const override;
    void setHooks(Agent agent, bool on) override;
    void test(EventKind kind) override;
    void testLimit(QuorvelKit::LimitAlertKind kind) override;

private:
    QPointer<AgentAlerts> alerts_;
};

} // namespace Quorvel
