/*
 * Serves the alert settings from memory, read once from the user defaults at construction. The
 * setters for sound, seconds and limit alerts store the new value at once and then emit changed().
 * Limit steps take two calls: setLimitSteps() changes them in memory and saveLimitSteps() stores
 * them. The defaults are held by reference and must outlive this object.
 */
#include "tests/support/StoredAgentAlerts.h"

#include "Quorvel/Foundation/UserDefaults.h"
#include "QuorvelKit/SettingsWindow/SettingsRules.h"

#include <QJsonArray>
#include <cmath>

namespace Quorvel {

using QuorvelKit::LimitAlertKind;
using QuorvelKit::LimitAlertKinds;

StoredAgentAlerts::StoredAgentAlerts(UserDefaults& defaults, QObject* parent)
    : AgentAlertsLink(parent), defaults_(defaults) {
    sound_ = defaults_.boolValue(QStringLiteral("agentAlertSound")).value_or(true);
    const double s = defaults_.doubleValue(QStringLiteral("agentAlertSeconds")).value_or(7);
    seconds_ = std::isfinite(s) ? s : 7;
    limitAlerts_ = defaults_.boolValue(QStringLiteral("limitAlerts")).value_or(true);
    // Only a missing key means all steps. A stored list that is empty leaves none chosen, and
    // names fromRaw() does not know are skipped.
    if (auto stored = defaults_.stringListValue(QStringLiteral("limitAlertSteps"))) {
        for (const auto& raw : *stored)
            if (auto k = LimitAlertKinds::fromRaw(raw.toStdString())) steps_.insert(*k);
    } else {
        steps_ = QuorvelKit::SettingsAgentsRules::allSteps();
    }
}

void StoredAgentAlerts::setSound(bool on) {
    sound_ = on;
    defaults_.set(QStringLiteral("agentAlertSound"), on);
    Q_EMIT changed();
}

void StoredAgentAlerts::setSeconds(double seconds) {
    // A NaN or infinity is dropped before anything changes: the old value stays, with no write and
    // no signal.
    if (!std::isfinite(seconds)) return;
    seconds_ = seconds;
    defaults_.set(QStringLiteral("agentAlertSeconds"), seconds);
    Q_EMIT changed();
}

void StoredAgentAlerts::setLimitAlerts(bool on) {
    limitAlerts_ = on;
    defaults_.set(QStringLiteral("limitAlerts"), on);
    Q_EMIT changed();
}

void StoredAgentAlerts::setLimitSteps(const std::set<LimitAlertKind>& steps) {
    steps_ = steps;
    Q_EMIT changed();
}

void StoredAgentAlerts::saveLimitSteps() {
    QStringList list;
    for (const auto& raw : QuorvelKit::SettingsAgentsRules::storedSteps(steps_))
        list << QString::fromStdString(raw);
    defaults_.set(QStringLiteral("limitAlertSteps"), list);
}

void StoredAgentAlerts::setHooks(Agent, bool) {
    // Both arguments are ignored. The error is set before changed() so that a listener reading
    // lastError() finds it.
    lastError_ =
        QStringLiteral("This build has no hook installer, so the agents' files were left untouched.");
    Q_EMIT changed();
}

} // namespace Quorvel
