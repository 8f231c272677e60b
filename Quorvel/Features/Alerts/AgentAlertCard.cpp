/*
 * Turns one agent event into an alert card's words, tint and animated icon, on top of
 * AlertCardView. Two values running from 0 to 1 drive the icon: one draws the check, the other
 * spreads a ring. Whether the agent's app runs is cached for showsOpen() and asked again on
 * painting, pointer entry and press, before the base class handles the event; a changed answer
 * lays the actions out again.
 */
#include "Quorvel/Features/Alerts/AgentAlertCard.h"

#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Alerts/AgentAlerts.h"
#include "Quorvel/Features/Alerts/AgentLogo.h"
#include "Quorvel/Foundation/Clock.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Quorvel {

using QuorvelKit::AgentEventKind;
using QuorvelKit::AgentEventParser;

AgentAlertCard::AgentAlertCard(QuorvelKit::AgentEvent event, double closedHeight, AgentAlerts& alerts,
                               QWidget* parent)
    : AlertCardView(alerts, closedHeight, parent), event_(std::move(event)), check_(0), ripple_(0) {
    setObjectName(QStringLiteral("AgentAlertCard"));
    watch(check_);
    watch(ripple_);
    appRunning_ = alerts.agentAppRunning(event_);
    // Noting the time of this first answer keeps the first paints from asking again at once.
    askedAt_ = Clock::shared().now();
    begin();
    check_.animateTo(1, 0.45, QuorvelKit::TimingCurve::easeOut(), 0.3);
    ripple_.animateTo(1, 1.1, QuorvelKit::TimingCurve::easeOut(), 0.2);
}

QColor AgentAlertCard::tintFor(AgentEventKind kind, bool neon) {
    switch (kind) {
    case AgentEventKind::done:
        return neon ? QColor(57, 255, 136) : QColor(50, 215, 75);
    case AgentEventKind::needsYou:
        return QColor(255, 176, 32);
    case AgentEventKind::error:
        return QColor(255, 69, 58);
    }
    return QColor(50, 215, 75);
}

QColor AgentAlertCard::tint() const {
    return tintFor(event_.kind, Theme::isNeon());
}

bool AgentAlertCard::showsOpen() const {
    return appRunning_;
}

void AgentAlertCard::askWhetherAppRuns(bool fromDrawing) {
    const QuorvelKit::Date now = Clock::shared().now();
    // Only drawing is rationed, since it can happen many times a second; the pointer handlers ask
    // every time. Taking the absolute difference means a clock set back by more than the interval
    // does not silence the question.
    if (fromDrawing && std::abs(now.secondsSince(askedAt_)) < kAskInterval) return;
    askedAt_ = now;
    const bool running = alerts().agentAppRunning(event_);
    // This may run inside a paint, so the actions are laid out again only when the answer has
    // really changed.
    if (running == appRunning_) return;
    appRunning_ = running;
    relayoutActions();
}

void AgentAlertCard::paintEvent(QPaintEvent* event) {
    askWhetherAppRuns(true);
    AlertCardView::paintEvent(event);
}

void AgentAlertCard::enterEvent(QEnterEvent* event) {
    askWhetherAppRuns(false);
    AlertCardView::enterEvent(event);
}

void AgentAlertCard::mousePressEvent(QMouseEvent* event) {
    askWhetherAppRuns(false);
    AlertCardView::mousePressEvent(event);
}

void AgentAlertCard::settleIcon() {
    // At 1 the check is complete and the ring's opacity is 0.7 * (1 - 1) = 0, so it is gone.
    check_.setValue(1);
    ripple_.setValue(1);
}

std::vector<AlertCardView::Run> AgentAlertCard::titleRuns() const {
    std::vector<Run> runs{{QString::fromStdString(event_.title()), font(13.5, 2), Qt::white}};
    if (event_.worked) {
        Run worked(QString::fromStdString(AgentEventParser::duration(*event_.worked)), font(10.5, 1),
                   Theme::white(0.36));
        worked.symbol = Symbol("clock");
        runs.push_back(worked);
    }
    return runs;
}

std::vector<AlertCardView::Run> AgentAlertCard::detailRuns() const {
    std::vector<Run> runs;
    if (event_.project)
        runs.push_back({QString::fromStdString(*event_.project), font(10, 3), tint(), false,
                        Theme::withOpacity(tint(), 0.16)});
    QString message;
    // A message that is present but empty is used as it is; the stock sentences stand in only when
    // none came, and errors share the one for needsYou.
    if (event_.message)
        message = QString::fromStdString(*event_.message);
    else if (event_.kind == AgentEventKind::done)
        message = QStringLiteral("Ready for your next prompt.");
    else
        message = QStringLiteral("Open the terminal to answer.");
    runs.push_back({message, font(12, 0), Theme::white(0.6)});
    return runs;
}

void AgentAlertCard::paintIcon(QPainter& p, const QRectF& icon) {
    const QColor c = tint();
    const QPointF centre = icon.center();
    // The ring ripples out once: 1 → 1.55 while fading from 0.7 to 0.
    const double r = ripple_.value();
    const double scale = 1 + 0.55 * r;
    p.save();
    // Multiplied into the painter's own opacity, so a fade set by the caller carries over.
    // Halfway, at r = 0.5, the ring is 51 wide at opacity 0.35.
    p.setOpacity(p.opacity() * 0.7 * (1 - r));
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(centre.x() - 20 * scale, centre.y() - 20 * scale, 40 * scale, 40 * scale),
                      12 * scale, 12 * scale);
    p.restore();

    // The logo's soft shadow in the tint.
    QRadialGradient shadow(centre, 30);
    shadow.setColorAt(0.55, Theme::withOpacity(c, Theme::isNeon() ? 0.55 : 0.25));
    shadow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(centre, 30, 30);
    AgentLogo::paint(p, event_.agent, icon);

    paintBadge(p, icon, true);
    const QRectF badge = badgeRect(icon);
    switch (event_.kind) {
    case AgentEventKind::done: {
        // The check draws itself from its left end.
        const QRectF r8 = badge.adjusted(5, 5, -5, -5);
        QPainterPath path(QPointF(r8.left(), r8.center().y() + 0.05 * r8.height()));
        path.lineTo(r8.left() + 0.38 * r8.width(), r8.bottom() - 0.1 * r8.height());
        path.lineTo(r8.right(), r8.top() + 0.12 * r8.height());
        QPen pen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const double length = path.length();
        const double drawn = std::clamp(check_.value(), 0.0, 1.0) * length;
        // With round caps even a tiny dash would leave a dot, so nothing is drawn until the check
        // has started.
        if (drawn > 0.01) {
            // Dash lengths count in pen widths, hence the division by 2. For a path 12 long at the
            // halfway point, {3, 8} is a stroke of 6 and a gap of 16, longer than the whole path,
            // so no second dash appears.
            pen.setDashPattern({drawn / 2, (length + 4) / 2});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        break;
    }
    case AgentEventKind::needsYou:
        Icons::draw(p, "bell.fill", badge, 8, Qt::black);
        break;
    case AgentEventKind::error:
        Icons::draw(p, "exclamationmark", badge, 8, Qt::black);
        break;
    }
}

} // namespace Quorvel
