#pragma once
// What the four alert cards share: the card fills the notch shape grown to
// its card size, leaves a band as tall as the closed notch at the top, and
// lays out an icon (44 × 44), a title line and a detail line, an "Open"
// capsule and, while the pointer is over the card, a dismiss button; a
// 2-point bar at the bottom runs down over the card time read when the
// card came. The card fades in and slides down 6 points. Hovering holds
// the card; a click outside the buttons opens what the card is about.
#include "Quorvel/Design/Motion/AnimationDriver.h"
#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/NeonGlow.h"

#include <array>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace Quorvel {

class AgentAlerts;
class IconButton;
class Component;

class AlertCardView : public QWidget {
    Q_OBJECT
public:
    // A piece of a text line: plain text, or a pill on a tinted capsule.
    struct Run {
        Run(QString text, QFont font, QColor color, bool glow = false,
            std::optional<QColor> pill = std::nullopt)
            : text(std::move(text)), font(std::move(font)), color(color), glow(glow), pill(pill) {}
        QString text;
        QFont font;
        QColor color;
        bool glow = false;            // under the neon look
        std::optional<QColor> pill;   // capsule fill: the run is a pill, never squeezed
        std::optional<Symbol> symbol; // drawn before the text, in its colour
    };

    AlertCardView(AgentAlerts& alerts, double closedHeight, QWidget* parent = nullptr);
    ~AlertCardView() override;

    // Geometry for tests and the tour.
    QRectF iconRect() const;
    QRectF barRect() const;
    QRectF openRect() const;
    // Where the title and detail lines may draw: from the icon to the
    // action column that is showing, or to the card's padding when none is.
    QRectF textRect() const;
    bool openShown() const;
    bool dismissShown() const;
    double progress() const { return progress_.value(); }
    double shownAmount() const { return shown_.value(); }
    // The card's two lines as text.
    QString titleText() const;
    QString detailText() const;

    // Jumps every animation to its end (screenshots, tests).
    void settle();

protected:
    // Called once the subclass is built: reads the card time and starts
    // the entrance and the bar.
    void begin();

    virtual QColor tint() const = 0;
    virtual std::vector<Run> titleRuns() const = 0;
    virtual std::vector<Run> detailRuns() const = 0;
    virtual void paintIcon(QPainter& painter, const QRectF& icon) = 0;
    virtual bool showsOpen() const { return true; }
    // Extra animations the icon runs; settled with the rest.
    virtual void settleIcon() {}
    // The accessible label of the card; the two lines by default.
    virtual QString accessibleLabel() const;

    // The round badge at the icon's lower right: 18 across, tint-filled
    // with a black ring inside its edge, offset (16, 16) from the centre.
    static QRectF badgeRect(const QRectF& icon);
    void paintBadge(QPainter& painter, const QRectF& icon, bool glow);
    static QFont font(double size, int weight, bool rounded = false);

    AgentAlerts& alerts() { return alerts_; }
    void watch(Animation& animation);
    // Lays the buttons out again after showsOpen() changed its answer.
    void relayoutActions();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutChildren();
    double paintLine(QPainter& painter, const std::vector<Run>& runs, double x, double baseline,
                     double maxWidth);

    AgentAlerts& alerts_;
    double closedHeight_;
    TimedValue shown_;
    TimedValue progress_;
    Component* open_ = nullptr;
    IconButton* dismiss_ = nullptr;
    bool hover_ = false;
    std::array<NeonGlow, 4> glows_; // one per glowing run of a line
};

} // namespace Quorvel

#include "Quorvel/Features/Alerts/NotchAlert.h"

namespace Quorvel {
// The card of an alert, by its kind, for a closed notch of `closedHeight`.
AlertCardView* makeAlertCard(AgentAlerts& alerts, const Quorvel::NotchAlert& alert, double closedHeight,
                             QWidget* parent);
} // namespace Quorvel
