#pragma once
// One card in the alert queue: a coding agent's event, a notice of new
// sales, a refund or dispute, or a plan-limit step, with the one-line texts
// the flashes and cards use.
#include "QuorvelKit/Agents/AgentEvent.h"
#include "QuorvelKit/Agents/LimitAlerts.h"
#include "QuorvelKit/Revenue/SaleDetector.h"
#include "QuorvelKit/Revenue/SalesIssue.h"

#include <cstdint>
#include <string>
#include <variant>

namespace Quorvel {

struct IssueAlert {
    QuorvelKit::SalesIssue issue;
    QuorvelKit::Date shown; // when it was handed to the alert centre
    friend bool operator==(const IssueAlert&, const IssueAlert&) = default;
};

struct NotchAlert {
    std::variant<QuorvelKit::AgentEvent, QuorvelKit::SaleEvent, IssueAlert, QuorvelKit::LimitAlert> payload;
    // Given by the alert centre when the alert is queued: alerts of the same
    // instant (a sale from each provider) still get cards of their own.
    std::uint64_t serial = 0;
    friend bool operator==(const NotchAlert&, const NotchAlert&) = default;

    // "limit|claude|fiveHour|warning|<date>" for a limit alert, the date
    // alone for the others (the event's, the notice's, the moment an issue
    // was shown), dates as seconds since 2001 in their shortest decimal;
    // then "#" and the serial.
    std::string key() const;

    const QuorvelKit::AgentEvent* agent() const { return std::get_if<QuorvelKit::AgentEvent>(&payload); }
    const QuorvelKit::SaleEvent* sale() const { return std::get_if<QuorvelKit::SaleEvent>(&payload); }
    const IssueAlert* issue() const { return std::get_if<IssueAlert>(&payload); }
    const QuorvelKit::LimitAlert* limit() const { return std::get_if<QuorvelKit::LimitAlert>(&payload); }
};

struct AlertText {
    // "New sale · $12.00", "3 new sales · $40.00".
    static std::string saleTitle(const QuorvelKit::SaleEvent& sale);
    // "Refund · −$9.99", "Dispute opened · −€19.99".
    static std::string issueTitle(const QuorvelKit::SalesIssue& issue);
    // The shortest decimal that reads back as the same number.
    static std::string shortestDecimal(double value);
};

} // namespace Quorvel
