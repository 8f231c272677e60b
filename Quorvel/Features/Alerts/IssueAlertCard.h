#pragma once
// The card of a refund or dispute: the provider's logo with a badge, the
// kind and the amount leaving the account, the provider's pill and one
// line of advice; "Open" shows the Revenue tool. One red for every look.
#include "Quorvel/Features/Alerts/AlertCardView.h"
#include "QuorvelKit/Revenue/SalesIssue.h"

namespace Quorvel {

class IssueAlertCard : public AlertCardView {
    Q_OBJECT
public:
    IssueAlertCard(QuorvelKit::SalesIssue issue, double closedHeight, AgentAlerts& alerts,
                   QWidget* parent = nullptr);

    static QString detail(const QuorvelKit::SalesIssue& issue);
    QColor tint() const override { return QColor(255, 90, 95); }

protected:
    std::vector<Run> titleRuns() const override;
    std::vector<Run> detailRuns() const override;
    void paintIcon(QPainter& painter, const QRectF& icon) override;
    QString accessibleLabel() const override;

private:
    QuorvelKit::SalesIssue issue_;
};

} // namespace Quorvel
