/*
 * Builds an alert's queue key and the one-line texts for sales and issues. The key joins the
 * payload's date, preceded by provider, window and kind for a limit, to the serial, and the texts
 * leave money formatting to SalesTotals.
 */
#include "Quorvel/Features/Alerts/NotchAlert.h"

#include "QuorvelKit/Revenue/SalesTotals.h"

#include <charconv>

namespace Quorvel {

using namespace QuorvelKit;

std::string AlertText::shortestDecimal(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    // to_chars writes no terminating zero, so the string is cut at the end pointer it returns.
    return std::string(buffer, end);
}

std::string NotchAlert::key() const {
    std::string text;
    if (const LimitAlert* l = limit()) {
        text = "limit|" + std::string(rawValue(l->provider)) + "|" +
               std::string(AILimitWindow::rawValue(l->window)) + "|" +
               std::string(LimitAlertKinds::rawValue(l->kind)) + "|" +
               AlertText::shortestDecimal(l->date.referenceSeconds());
    } else if (const AgentEvent* a = agent()) {
        text = AlertText::shortestDecimal(a->date.referenceSeconds());
    } else if (const SaleEvent* s = sale()) {
        text = AlertText::shortestDecimal(s->date.referenceSeconds());
    } else if (const IssueAlert* i = issue()) {
        text = AlertText::shortestDecimal(i->shown.referenceSeconds());
    }
    // A sale dated 12.5 with serial 7 gives "12.5#7"; the serial keeps two alerts of the same
    // instant apart.
    return text + "#" + std::to_string(serial);
}

std::string AlertText::saleTitle(const SaleEvent& sale) {
    // A single sale shows its own amount, a group its total. A count of zero also takes the single
    // form.
    if (sale.count < 2) return "New sale \u00B7 " + SalesTotals::format(sale.amount, sale.currency);
    return std::to_string(sale.count) + " new sales \u00B7 " + SalesTotals::format(sale.total, sale.currency);
}

std::string AlertText::issueTitle(const SalesIssue& issue) {
    const std::string money = SalesTotals::format(issue.amount, issue.currency);
    if (issue.kind == SalesIssue::Kind::dispute) return "Dispute opened \u00B7 \u2212" + money;
    return "Refund \u00B7 \u2212" + money;
}

} // namespace Quorvel
