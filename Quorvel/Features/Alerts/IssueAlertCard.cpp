/*
 * Shows a refund or dispute as text runs and an icon that the base card lays out and paints. The
 * stored issue is the one source: its kind picks headline, advice and badge symbol, and its
 * provider picks tile, pill and spoken name through the sale card's helpers. The runs are built
 * anew on each call, so nothing has to be kept in step.
 */
#include "Quorvel/Features/Alerts/IssueAlertCard.h"

#include "Quorvel/Design/Tokens/Icons.h"
#include "Quorvel/Design/Tokens/Theme.h"
#include "Quorvel/Features/Alerts/AgentLogo.h"
#include "Quorvel/Features/Alerts/SaleAlertCard.h"
#include "Quorvel/Features/Alerts/NotchAlert.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <QPainter>

namespace Quorvel {

using Kind = QuorvelKit::SalesIssue::Kind;

IssueAlertCard::IssueAlertCard(QuorvelKit::SalesIssue issue, double closedHeight, AgentAlerts& alerts,
                               QWidget* parent)
    : AlertCardView(alerts, closedHeight, parent), issue_(std::move(issue)) {
    setObjectName(QStringLiteral("IssueAlertCard"));
    // Must come from this constructor and not the base one: only now is issue_ set and do virtual
    // calls reach this class's overrides.
    begin();
}

QString IssueAlertCard::detail(const QuorvelKit::SalesIssue& issue) {
    // A dispute gets the deadline advice even when the issue carries a note; the note shows only
    // for the other kind.
    if (issue.kind == Kind::dispute)
        return QStringLiteral("Answer it in your ") +
               SaleAlertCard::shortName(SaleAlertCard::brandOf(issue.provider)) +
               QStringLiteral(" dashboard before the deadline.");
    if (issue.note) return QStringLiteral("Reason: ") + QString::fromStdString(*issue.note);
    return QStringLiteral("The money goes back to the buyer.");
}

QString IssueAlertCard::accessibleLabel() const {
    return QString::fromStdString(Quorvel::AlertText::issueTitle(issue_)) + QStringLiteral(" on ") +
           SaleAlertCard::longName(SaleAlertCard::brandOf(issue_.provider));
}

std::vector<AlertCardView::Run> IssueAlertCard::titleRuns() const {
    const QString headline =
        issue_.kind == Kind::dispute ? QStringLiteral("Dispute opened") : QStringLiteral("Refund");
    const QString amount =
        QStringLiteral("\u2212") +
        QString::fromStdString(QuorvelKit::SalesTotals::format(issue_.amount, issue_.currency));
    return {{headline, font(13.5, 2), Qt::white}, {amount, font(15, 3, true), tint()}};
}

std::vector<AlertCardView::Run> IssueAlertCard::detailRuns() const {
    const Brand brand = SaleAlertCard::brandOf(issue_.provider);
    const QColor colour = SaleAlertCard::brandColor(brand);
    // The pill fill is the brand colour at 16% opacity, so the name in full colour stays readable
    // on it.
    return {{SaleAlertCard::shortName(brand), font(10, 3), colour, false, Theme::withOpacity(colour, 0.16)},
            {detail(issue_), font(12, 0), Theme::white(0.6)}};
}

void IssueAlertCard::paintIcon(QPainter& p, const QRectF& icon) {
    const QPointF centre = icon.center();
    AgentLogo::paintBrandTile(p, SaleAlertCard::brandOf(issue_.provider),
                              QRectF(centre.x() - 20, centre.y() - 20, 40, 40));
    // The badge goes over the tile and the symbol over the badge, so this order matters. Its
    // centre lies 16 points from the icon's and its radius is 9, so it reaches 25 points out, 3
    // past the edge of a 44-point icon.
    paintBadge(p, icon, false);
    if (issue_.kind == Kind::dispute)
        Icons::draw(p, "exclamationmark", badgeRect(icon), 8, Qt::black);
    else
        Icons::draw(p, "arrow.uturn.backward", badgeRect(icon), 8, Qt::black);
}

} // namespace Quorvel
