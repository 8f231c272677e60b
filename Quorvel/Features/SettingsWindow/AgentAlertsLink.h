#pragma once
// What the Agents and General pages read and change of the agent alert
// centre: the hooks written in the coding agents' own files, the card
// settings, the plan-limit steps, the sample cards and the recent events.
// The application hands the window its alert centre through this; the
// window keeps none of these values itself.
#include "QuorvelKit/Agents/AILimits.h"
#include "QuorvelKit/Agents/LimitAlerts.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace Quorvel {

class UserDefaults;

class AgentAlertsLink : public QObject {
    Q_OBJECT
public:
    using Agent = QuorvelKit::AIProvider; // claude, codex
    enum class EventKind { done, needsYou, error };
    struct Event {
        Agent agent = Agent::claude;
        EventKind kind = EventKind::done;
        std::optional<QString> project;
        QDateTime date;
    };
    // "Claude Code finished", "Codex needs you", "Claude Code stopped".
    static QString title(const Event& event);

    using QObject::QObject;

    virtual bool claudeOn() const = 0;
    virtual bool codexOn() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    virtual bool sound() const = 0;
    virtual void setSound(bool on) = 0;
    virtual double seconds() const = 0;
    virtual void setSeconds(double seconds) = 0;
    virtual bool limitAlerts() const = 0;
    virtual void setLimitAlerts(bool on) = 0;
    virtual std::set<QuorvelKit::LimitAlertKind> limitSteps() const = 0;
    virtual void setLimitSteps(const std::set<QuorvelKit::LimitAlertKind>& steps) = 0;
    // Stores the steps (raw values sorted ascending).
    virtual void saveLimitSteps() = 0;
    virtual std::vector<Event> history() const = 0;
    // Reads both agents' files again.
    virtual void refreshHookState() = 0;
    // Installs or removes one agent's hook, then reads both files again.
    virtual void setHooks(Agent agent, bool on) = 0;
    virtual void test(EventKind kind) = 0;
    virtual void testLimit(QuorvelKit::LimitAlertKind kind) = 0;

Q_SIGNALS:
    // Any of the values above changed.
    void changed();
};

// The card settings kept in the user defaults under the alert centre's
// keys, for a program that runs without an alert centre: the hooks read as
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
