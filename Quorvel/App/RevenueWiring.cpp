/*
 * Connects the sales model's notices to the alert centre, and gives the Revenue settings page an
 * adapter over that same centre. A notice goes straight from the model's signal into the centre's
 * intake for sales or for issues. The adapter keeps no settings of its own: it reads and sets the
 * centre's switches and passes on its change signal.
 */
#include "Quorvel/App/RevenueWiring.h"

#include "Quorvel/App/AppStores.h"
#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/SettingsWindow/RevenueAlertsLink.h"
#include "Quorvel/Foundation/Clock.h"
#include "Quorvel/Tools/Revenue/RevenueStores.h"
#include "Quorvel/Tools/Revenue/SalesModel.h"

#include <QPointer>

namespace Quorvel {

namespace {

// The centre is held weakly because `parent`, not the centre, decides how long this object lives.
// Once the centre is gone both switches read as off, and the setters and samples do nothing.
class RevenueAlertsBridge : public RevenueAlertsLink {
public:
    RevenueAlertsBridge(AgentAlerts& alerts, QObject* parent) : RevenueAlertsLink(parent), alerts_(&alerts) {
        connect(&alerts, &AgentAlerts::settingsChanged, this, &RevenueAlertsLink::changed);
    }
    bool saleAlerts() const override { return alerts_ && alerts_->saleAlerts(); }
    void setSaleAlerts(bool on) override {
        if (alerts_) alerts_->setSaleAlerts(on);
    }
    bool issueAlerts() const override { return alerts_ && alerts_->issueAlerts(); }
    void setIssueAlerts(bool on) override {
        if (alerts_) alerts_->setIssueAlerts(on);
    }
    // Goes through the same intake as a live sale. The figures agree with each other: one sale of
    // 4900 makes a total of 4900.
    void showSampleSale() override {
        if (!alerts_) return;
        QuorvelKit::SaleEvent sale;
        sale.provider = "dodo";
        sale.amount = 4900;
        sale.currency = "USD";
        sale.count = 1;
        sale.total = 4900;
        sale.today = 133300;
        sale.date = Clock::shared().now();
        alerts_->sale(sale);
    }
    void showSampleRefund() override {
        if (alerts_) alerts_->testIssue(QuorvelKit::SalesIssue::Kind::refund);
    }

private:
    QPointer<AgentAlerts> alerts_;
};

} // namespace

RevenueAlertsLink* makeRevenueAlertsLink(AgentAlerts& alerts, QObject* parent) {
    return new RevenueAlertsBridge(alerts, parent);
}

void connectRevenueAlerts(SalesModel& model, AgentAlerts& alerts) {
    // The centre is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(&model, &SalesModel::saleNotice, &alerts,
                     [&alerts](const QuorvelKit::SaleEvent& sale) { alerts.sale(sale); });
    QObject::connect(&model, &SalesModel::issueNotice, &alerts,
                     [&alerts](const QuorvelKit::SalesIssue& issue) { alerts.issue(issue); });
}

void installRevenueAlerts(AppStores& stores) {
    // Without an alert centre nothing is connected, and a later call is needed once there is one.
    if (AgentAlerts* alerts = stores.alerts()) connectRevenueAlerts(stores.revenue().sales(), *alerts);
}

} // namespace Quorvel
