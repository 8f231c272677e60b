#pragma once
// New sales, refunds and disputes found by the revenue store become cards
// through the alert centre's intakes.
class QObject;

namespace Quorvel {

class AgentAlerts;
class AppStores;
class RevenueAlertsLink;
class SalesModel;

void connectRevenueAlerts(SalesModel& model, AgentAlerts& alerts);
// The application's revenue store and alert centre; after installAlerts().
void installRevenueAlerts(AppStores& stores);
// The Revenue settings page's view of the alert centre's sale and issue
// cards; owned by `parent`.
RevenueAlertsLink* makeRevenueAlertsLink(AgentAlerts& alerts, QObject* parent);

} // namespace Quorvel
