#pragma once
// The card of a plan-limit step or reset: a ring gauge with the agent's
// logo and a badge, the title (the used percent, "Limit reached", or the
// reset), the agent's pill and when the window resets; "Open" shows the AI
// Usage tool at that agent.
#include "Quorvel/Features/Alerts/AlertCardView.h"
#include "QuorvelKit/Agents/LimitAlerts.h"

#include <functional>

namespace Quorvel {

class LimitAlertCard : public AlertCardView {
    Q_OBJECT
public:
    LimitAlertCard(QuorvelKit::LimitAlert alert, double closedHeight, AgentAlerts& alerts,
                   QWidget* parent = nullptr);

    // The texts at a given time (the card uses the time it draws at).
    struct Texts {
        QString percent; // "87%" for warning and critical, else empty
        QString title;   // the rest of the title row
        QString resets;  // "· resets …" of a reached card with a future reset
        QString detail;
    };
    static Texts texts(const QuorvelKit::LimitAlert& alert, QuorvelKit::Date now);
    // "at 3:40 PM", "tomorrow at 9:00 AM", "Fri at 9:00 AM" in local time.
    static QString resetPhrase(QuorvelKit::Date reset, QuorvelKit::Date now);
    static QColor tintFor(QuorvelKit::LimitAlertKind kind, bool neon);
    QColor tint() const override;
    double sweep() const { return sweep_.value(); }

    // The card's clock (tests pin it).
    static void setNowForTesting(std::function<QuorvelKit::Date()> now);

protected:
    std::vector<Run> titleRuns() const override;
    std::vector<Run> detailRuns() const override;
    void paintIcon(QPainter& painter, const QRectF& icon) override;
    void settleIcon() override;
    QString accessibleLabel() const override;

private:
    QuorvelKit::LimitAlert alert_;
    TimedValue sweep_;
};

} // namespace Quorvel
