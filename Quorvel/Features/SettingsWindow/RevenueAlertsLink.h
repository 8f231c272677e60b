#pragma once
// What the Revenue page reads and changes of the alert centre: the switches
// of the new-sale and refund/dispute cards and the two sample cards. The
// application hands the window its alert centre through this.
#include <QObject>

namespace Quorvel {

class RevenueAlertsLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool saleAlerts() const = 0;
    virtual void setSaleAlerts(bool on) = 0;
    virtual bool issueAlerts() const = 0;
    virtual void setIssueAlerts(bool on) = 0;
    // A 49.00 USD Dodo Payments sale with 1,333.00 USD today, now.
    virtual void showSampleSale() = 0;
    // A demo Dodo Payments refund.
    virtual void showSampleRefund() = 0;

Q_SIGNALS:
    // A switch changed.
    void changed();
};

} // namespace Quorvel
