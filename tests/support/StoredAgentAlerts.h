#pragma once
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"

namespace Quorvel {

class UserDefaults;

// The settings window's tests stand this in for the alert centre: the
// card settings kept in the user defaults under the alert centre's keys; the hooks read as
// off and switching them reports that no installer is present; sample
// cards go nowhere.
class StoredAgentAlerts : public AgentAlertsLink {
    Q_OBJECT
public:
    explicit StoredAgentAlerts(UserDefaults& defaults, QObject* parent = nullptr);
    bool claudeOn() const override { return false; }
    bool codexOn() const override { return false; }
    std::optional<QString> lastError() const override { return lastError_; }
    bool sound() const override { return sound_; }
    void setSound(bool on) override;
    double seconds() const override { return seconds_; }
    void setSeconds(double seconds) override;
    bool limitAlerts() const override { return limitAlerts_; }
    void setLimitAlerts(bool on) override;
    std::set<QuorvelKit::LimitAlertKind> limitSteps() const override { return steps_; }
    void setLimitSteps(const std::set<QuorvelKit::LimitAlertKind>& steps) override;
    void saveLimitSteps() override;
    std::vector<Event> history() const override { return {}; }
    void refreshHookState() override {}
    void setHooks(Agent agent, bool on) override;
    void test(EventKind) override {}
    void testLimit(QuorvelKit::LimitAlertKind) override {}

private:
    UserDefaults& defaults_;
    bool sound_ = true;
    double seconds_ = 7;
    bool limitAlerts_ = true;
    std::set<QuorvelKit::LimitAlertKind> steps_;
    std::optional<QString> lastError_;
};

} // namespace Quorvel
