/*
 * Picks the card class for an alert from the type its payload holds and builds it under the given
 * parent. The caller gets a new widget, or null.
 */
#include "Quorvel/Features/Alerts/AgentAlertCard.h"
#include "Quorvel/Features/Alerts/IssueAlertCard.h"
#include "Quorvel/Features/Alerts/LimitAlertCard.h"
#include "Quorvel/Features/Alerts/SaleAlertCard.h"

namespace Quorvel {

AlertCardView* makeAlertCard(AgentAlerts& alerts, const Quorvel::NotchAlert& alert, double closedHeight,
                             QWidget* parent) {
    if (const auto* event = alert.agent()) return new AgentAlertCard(*event, closedHeight, alerts, parent);
    if (const auto* sale = alert.sale()) return new SaleAlertCard(*sale, closedHeight, alerts, parent);
    if (const auto* issue = alert.issue())
        return new IssueAlertCard(issue->issue, closedHeight, alerts, parent);
    if (const auto* limit = alert.limit()) return new LimitAlertCard(*limit, closedHeight, alerts, parent);
    // The four getters cover each type the variant can hold, so this is reached only when it is
    // valueless.
    return nullptr;
}

} // namespace Quorvel
