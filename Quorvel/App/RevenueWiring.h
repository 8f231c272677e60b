#pragma once
// New sales, refunds and disputes found by the revenue store become cards
// through the alert centre's intakes.
namespace Quorvel {

class AgentAlerts;
class SalesModel;

void connectRevenueAlerts(SalesModel& model, AgentAlerts& alerts);
// The application's pair; after installAlerts().
void installRevenueAlerts();

} // namespace Quorvel
