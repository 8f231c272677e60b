#pragma once
// Refunds and disputes: money leaving the account, announced once each.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Revenue/SalesEntry.h"

namespace QuorvelKit {

struct SalesIssue {
    enum class Kind { refund, dispute };
    static std::string_view rawValue(Kind kind) { return kind == Kind::refund ? "refund" : "dispute"; }
    static std::optional<Kind> kindFromRaw(std::string_view raw);

    std::string id;       // the detector's key
    std::string provider; // "stripe" or "dodo"
    Kind kind = Kind::refund;
    std::int64_t amount = 0; // the money at stake, never negative
    std::string currency;    // upper case; empty when the provider gave none
    Date date;
    std::optional<std::string> note; // refund reason or dispute status (Dodo Payments)

    // Stores the magnitude of `amount` (INT64_MIN, which has none, is
    // stored as INT64_MAX; the readers drop such items before) and the
    // currency upper-cased.
    SalesIssue(std::string id, std::string provider, Kind kind, std::int64_t amount,
               std::string_view currency, Date date, std::optional<std::string> note = std::nullopt);

    // Refunds and disputes among parsed Stripe movements: entries with an id,
    // a negative amount and kind refund or dispute. A won dispute (a
    // reversal, positive) brings money back and is no issue.
    static std::vector<SalesIssue> stripe(const std::vector<SalesEntry>& entries);
    // One reply of the Dodo Payments refunds list / disputes list. Throw
    // SalesParseError for a body that is not a JSON object, or an empty list
    // beside a text "message" (else "error").
    static std::vector<SalesIssue> dodoRefunds(std::string_view body);
    static std::vector<SalesIssue> dodoDisputes(std::string_view body);

    friend bool operator==(const SalesIssue&, const SalesIssue&) = default;
};

// The memory of one provider's issues for the life of the process.
struct IssueDetector {
    std::set<std::string> seen;
    bool primed = false;

    // The issues to announce, oldest first (equal dates keep their order).
    // Primed: every issue whose id was never seen. First run without
    // `since`: none (it only learns). First run with `since`: those dated
    // after the later of `since` and seven days before `now`. Every call
    // records all ids it is given and primes the detector.
    std::vector<SalesIssue> newIssues(const std::vector<SalesIssue>& issues, std::optional<Date> since,
                                      Date now);
};

} // namespace QuorvelKit
