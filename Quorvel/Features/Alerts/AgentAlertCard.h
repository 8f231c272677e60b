#pragma once
// The card of a coding agent's event: the agent's logo with a ring that
// ripples outward once and a status badge (a check mark that draws itself,
// a bell, an exclamation mark), which agent finished, needs the user or
// stopped, the time it worked, the project and the first line of its last
// message; "Open" brings its terminal forward while that is running (asked
// again when the card is drawn, the pointer comes or goes, or it is pressed:
// the terminal may start or quit while the card shows).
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
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Asks again whether the agent's terminal runs; the buttons follow the
    // answer. While the card animates it draws every frame, and the
    // question walks the desktop's windows and /proc: a drawing asks at
    // most every kAskInterval seconds.
    void askWhetherAppRuns(bool fromDrawing);
    static constexpr double kAskInterval = 0.5;

    QuorvelKit::AgentEvent event_;
    TimedValue check_;
    TimedValue ripple_;
    bool appRunning_ = false;
    QuorvelKit::Date askedAt_;
};

} // namespace Quorvel
