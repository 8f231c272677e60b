/*
 * Turns an agent event into a short title: the agent's name followed by a phrase for its kind.
 */
#include "Quorvel/Features/SettingsWindow/AgentAlertsLink.h"

namespace Quorvel {

QString AgentAlertsLink::title(const Event& e) {
    const QString name = e.agent == Agent::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
    switch (e.kind) {
    case EventKind::done:
        return name + QStringLiteral(" finished");
    case EventKind::needsYou:
        return name + QStringLiteral(" needs you");
    case EventKind::error:
        return name + QStringLiteral(" stopped");
    }
    // Reached only by a kind value outside the enum's three names.
    return name;
}

} // namespace Quorvel
