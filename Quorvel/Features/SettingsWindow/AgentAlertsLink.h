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
    // The same, off the main thread where the read may block; changed()
    // follows when the answer is in.
    virtual void refreshHookStateInBackground() { refreshHookState(); }
    // The program the hooks start; empty when unknown.
    virtual QString hookExecutable() const { return {}; }
    // Installs or removes one agent's hook, then reads both files again.
    virtual void setHooks(Agent agent, bool on) = 0;
    virtual void test(EventKind kind) = 0;
    virtual void testLimit(QuorvelKit::LimitAlertKind kind) = 0;

Q_SIGNALS:
    // Any of the values above changed.
    void changed();
};

} // namespace Quorvel
