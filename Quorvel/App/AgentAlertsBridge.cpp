/*
 * Answers the settings pages by passing each read, switch and sample button on to the running
 * alert centre, and translates agents and event kinds between the link's enums and QuorvelKit's.
 * Nothing is cached here, so a read reflects the centre at that moment. The centre is held through
 * a QPointer: once it is destroyed, reads give off, zero or empty and writes do nothing. Its four
 * change signals all come out as the link's one changed signal, which does not tell what changed.
 */
#include "Quorvel/App/AgentAlertsBridge.h"

#include "Quorvel/Features/Alerts/AgentAlerts.h"

#include "QuorvelKit/Base/JsonReader.h"

namespace Quorvel {

namespace {

using QuorvelKit::AgentEventKind;
using QuorvelKit::AgentKind;

// Whatever is not codex becomes claude, here and in linkAgent, so a further agent has to be added
// to both functions or it passes as claude.
AgentKind agentKind(AgentAlertsLink::Agent agent) {
    return agent == AgentAlertsLink::Agent::codex ? AgentKind::codex : AgentKind::claude;
}

AgentAlertsLink::Agent linkAgent(AgentKind agent) {
    return agent == AgentKind::codex ? AgentAlertsLink::Agent::codex : AgentAlertsLink::Agent::claude;
}

AgentEventKind eventKind(AgentAlertsLink::EventKind kind) {
    switch (kind) {
    case AgentAlertsLink::EventKind::done:
        return AgentEventKind::done;
    case AgentAlertsLink::EventKind::needsYou:
        return AgentEventKind::needsYou;
    case AgentAlertsLink::EventKind::error:
        return AgentEventKind::error;
    }
    // Reached only by a value outside the three enumerators. The switch has no default label, so a
    // compiler can warn when a new kind is left out; linkKind must gain the same kind.
    return AgentEventKind::done;
}

AgentAlertsLink::EventKind linkKind(AgentEventKind kind) {
    switch (kind) {
    case AgentEventKind::done:
        return AgentAlertsLink::EventKind::done;
    case AgentEventKind::needsYou:
        return AgentAlertsLink::EventKind::needsYou;
    case AgentEventKind::error:
        return AgentAlertsLink::EventKind::error;
    }
    return AgentAlertsLink::EventKind::done;
}

} // namespace

AgentAlertsBridge::AgentAlertsBridge(AgentAlerts& alerts, QObject* parent)
    : AgentAlertsLink(parent), alerts_(&alerts) {
    // The list needs member pointers of one type, so a signal with different parameters cannot
    // join it and takes its own connect, as below.
    for (auto signal :
         {&AgentAlerts::historyChanged, &AgentAlerts::hooksChanged, &AgentAlerts::settingsChanged})
        connect(&alerts, signal, this, &AgentAlertsLink::changed);
    connect(&alerts, &AgentAlerts::limitAlertsChanged, this, &AgentAlertsLink::changed);
}

bool AgentAlertsBridge::claudeOn() const {
    return alerts_ && alerts_->claudeOn();
}

bool AgentAlertsBridge::codexOn() const {
    return alerts_ && alerts_->codexOn();
}

std::optional<QString> AgentAlertsBridge::lastError() const {
    return alerts_ ? alerts_->lastError() : std::nullopt;
}

bool AgentAlertsBridge::sound() const {
    return alerts_ && alerts_->sound();
}

void AgentAlertsBridge::setSound(bool on) {
    if (alerts_) alerts_->setSound(on);
}

double AgentAlertsBridge::seconds() const {
    return alerts_ ? alerts_->seconds() : 0;
}

void AgentAlertsBridge::setSeconds(double seconds) {
    if (alerts_) alerts_->setSeconds(seconds);
}

bool AgentAlertsBridge::limitAlerts() const {
    return alerts_ && alerts_->limitAlerts();
}

void AgentAlertsBridge::setLimitAlerts(bool on) {
    if (alerts_) alerts_->setLimitAlerts(on);
}

std::set<QuorvelKit::LimitAlertKind> AgentAlertsBridge::limitSteps() const {
    return alerts_ ? alerts_->limitSteps() : std::set<QuorvelKit::LimitAlertKind>{};
}

void AgentAlertsBridge::setLimitSteps(const std::set<QuorvelKit::LimitAlertKind>& steps) {
    // The centre stores its steps as it takes them.
    if (alerts_) alerts_->setLimitSteps(steps);
}

// Nothing is left to do here: setLimitSteps has already passed the steps on.
void AgentAlertsBridge::saveLimitSteps() {}

// Builds fresh rows in the centre's own order, so the caller may keep them after the centre's
// history changes. An event without a project or a usable date still gets its row, with that field
// left at its default. Seconds become whole milliseconds: 1.5 gives 1500.
std::vector<AgentAlertsLink::Event> AgentAlertsBridge::history() const {
    std::vector<Event> events;
    if (!alerts_) return events;
    const auto& history = alerts_->history();
    events.reserve(history.size());
    for (const QuorvelKit::AgentEvent& event : history) {
        Event row;
        row.agent = linkAgent(event.agent);
        row.kind = linkKind(event.kind);
        if (event.project) row.project = QString::fromStdString(*event.project);
        // The date came from outside (any finite number decodes): one past
        // the 64-bit range of milliseconds gives no date, not a wrapped one.
        if (const auto ms = QuorvelKit::JsonReader::truncatedInteger(event.date.unixSeconds * 1000.0))
            row.date = QDateTime::fromMSecsSinceEpoch(*ms);
        events.push_back(std::move(row));
    }
    return events;
}

void AgentAlertsBridge::refreshHookState() {
    if (alerts_) alerts_->refreshHookState();
}

void AgentAlertsBridge::refreshHookStateInBackground() {
    if (alerts_) alerts_->refreshHookStateInBackground();
}

QString AgentAlertsBridge::hookExecutable() const {
    return alerts_ ? alerts_->hookExecutable() : QString();
}

void AgentAlertsBridge::setHooks(Agent agent, bool on) {
    if (alerts_) alerts_->setHooks(agentKind(agent), on);
}

void AgentAlertsBridge::test(EventKind kind) {
    if (alerts_) alerts_->test(eventKind(kind));
}

void AgentAlertsBridge::testLimit(QuorvelKit::LimitAlertKind kind) {
    if (alerts_) alerts_->testLimit(kind);
}

} // namespace Quorvel
