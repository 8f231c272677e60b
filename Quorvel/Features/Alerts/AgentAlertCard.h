#pragma once
// The card of a coding agent's event: the agent's logo with a ring that
// ripples outward once and a status badge (a check mark that draws itself,
// a bell, an exclamation mark), which agent finished, needs the user or
// stopped, the time it worked, the project and the first line of its last
// message; "Open" brings its terminal forward while that is running.
#include "Quorvel/Features/Alerts/AlertCardView.h"
#include "QuorvelKit/Agents/AgentEvent.h"

namespace Quorvel {

class AgentAlertCard : public AlertCardView {
    Q_OBJECT
public:
    AgentAlertCard(QuorvelKit::AgentEvent event, double closedHeight, AgentAlerts& alerts,
                   QWidget* parent = nullptr);

    // #32D74B (#39FF88 under neon) when done, #FFB020 needs you, #FF453A error.
    static QColor tintFor(QuorvelKit::AgentEventKind kind, bool neon);
    QColor tint() const override;
    double checkAmount() const { return check_.value(); }
    double rippleAmount() const { return ripple_.value(); }

protected:
    std::vector<Run> titleRuns() const override;
    std::vector<Run> detailRuns() const override;
    void paintIcon(QPainter& painter, const QRectF& icon) override;
    bool showsOpen() const override;
    void settleIcon() override;

private:
    QuorvelKit::AgentEvent event_;
    TimedValue check_;
    TimedValue ripple_;
    bool appRunning_ = false;
};

} // namespace Quorvel
