#include "Quorvel/App/RevenueWiring.h"

#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"

namespace Quorvel {

void connectRevenueAlerts(SalesModel& model, AgentAlerts& alerts) {
    QObject::connect(&model, &SalesModel::saleNotice, &alerts,
                     [&alerts](const QuorvelKit::SaleEvent& sale) { alerts.sale(sale); });
    QObject::connect(&model, &SalesModel::issueNotice, &alerts,
                     [&alerts](const QuorvelKit::SalesIssue& issue) { alerts.issue(issue); });
}

void installRevenueAlerts() {
    if (AgentAlerts* alerts = AgentAlerts::shared()) connectRevenueAlerts(SalesModel::shared(), *alerts);
}

} // namespace Quorvel
