#pragma once
// The card of new sales: the provider's logo with a burst of dots and a
// plus badge, "New sale" (or the count of new sales) with the amount, the
// provider's pill and today's total; "Open" shows the Revenue tool.
#include "Quorvel/Features/Alerts/AlertCardView.h"
#include "Quorvel/Design/Widgets/BrandMarks.h"
#include "QuorvelKit/Revenue/SaleDetector.h"

namespace Quorvel {

class SaleAlertCard : public AlertCardView {
    Q_OBJECT
public:
    SaleAlertCard(QuorvelKit::SaleEvent sale, double closedHeight, AgentAlerts& alerts,
                  QWidget* parent = nullptr);

    // "dodo" is Dodo Payments; every other provider text shows as Stripe.
    static Brand brandOf(const std::string& provider);
    static QString shortName(Brand brand); // "Dodo", "Stripe"
    static QString longName(Brand brand);  // "Dodo Payments", "Stripe"
    static QColor brandColor(Brand brand); // #C6FE1E, #635BFF
    QColor tint() const override;

protected:
    std::vector<Run> titleRuns() const override;
    std::vector<Run> detailRuns() const override;
    void paintIcon(QPainter& painter, const QRectF& icon) override;
    void settleIcon() override;
    QString accessibleLabel() const override;

private:
    QuorvelKit::SaleEvent sale_;
    TimedValue burst_;
};

} // namespace Quorvel
