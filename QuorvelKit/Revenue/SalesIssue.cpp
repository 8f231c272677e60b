/*
 * Brings refunds and disputes of both providers into one form and finds those not reported before.
 * Stripe issues are derived from sales entries already read, Dodo Payments issues from the bodies
 * of two list replies, each with its own rule for an item. newIssues compares ids with the seen
 * set and adds them afterwards, so a detector must be kept between calls.
 */
#include "QuorvelKit/Revenue/SalesIssue.h"

#include <algorithm>
#include <limits>

#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Revenue/SalesParsers.h"
#include "QuorvelKit/Base/SaturatingMath.h"

namespace QuorvelKit {

namespace {

using Json = JsonReader::Json;

constexpr double kIssueLookBack = 604'800; // seven days

// An amount from a Dodo Payments list: a number (fraction cut off) or a
// decimal digit string; anything else, or a missing key, is 0. None when the
// value has no usable magnitude (outside the 64-bit range, or INT64_MIN):
// such an item is dropped rather than shown with a made-up amount.
std::optional<std::int64_t> issueAmount(const Json& item) {
    // Checked first, so that the 0 below stands for a missing or non-numeric value and not for a
    // number too large.
    if (JsonReader::integerOutOfRange(item, "amount", JsonReader::kNumbersAndDigitStrings))
        return std::nullopt;
    const std::int64_t amount =
        JsonReader::integer(item, "amount", JsonReader::kNumbersAndDigitStrings).value_or(0);
    if (amount == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    return amount;
}

// An item without an id, a readable time, an accepted status or a usable amount is dropped on its
// own; the rest of the list is still read.
std::optional<SalesIssue> refundItem(const Json& item) {
    const auto id = JsonReader::text(item, "refund_id");
    if (!id) return std::nullopt;
    const auto date = SalesReply::timeAt(item, "created_at");
    if (!date) return std::nullopt;
    // Only these three statuses pass; a refund with another status, or none, is left out.
    const auto status = JsonReader::text(item, "status");
    if (!status || (*status != "succeeded" && *status != "pending" && *status != "review"))
        return std::nullopt;
    const auto amount = issueAmount(item);
    if (!amount) return std::nullopt;
    return SalesIssue(*id, "dodo", SalesIssue::Kind::refund, *amount,
                      JsonReader::text(item, "currency").value_or(""), *date,
                      JsonReader::text(item, "reason"));
}

// Unlike a refund, a dispute passes whatever its status, which is kept as the note.
std::optional<SalesIssue> disputeItem(const Json& item) {
    const auto id = JsonReader::text(item, "dispute_id");
    if (!id) return std::nullopt;
    const auto date = SalesReply::timeAt(item, "created_at");
    if (!date) return std::nullopt;
    const auto amount = issueAmount(item);
    if (!amount) return std::nullopt;
    return SalesIssue(*id, "dodo", SalesIssue::Kind::dispute, *amount,
                      JsonReader::text(item, "currency").value_or(""), *date,
                      JsonReader::text(item, "dispute_status"));
}

// The rule turns one item into an issue or none. The list pointer leads into top, so top must live
// until the loop is done.
template <typename Rule> std::vector<SalesIssue> readDodoList(std::string_view body, Rule rule) {
    const Json top = SalesReply::parseTop(body);
    const Json* list = SalesReply::dodoList(top);
    std::vector<SalesIssue> issues;
    if (!list) return issues;
    for (const Json& item : *list)
        if (auto issue = rule(item)) issues.push_back(std::move(*issue));
    return issues;
}

} // namespace

std::optional<SalesIssue::Kind> SalesIssue::kindFromRaw(std::string_view raw) {
    if (raw == "refund") return Kind::refund;
    if (raw == "dispute") return Kind::dispute;
    return std::nullopt;
}

// The amount is stored as a magnitude: -2900 becomes 2900. Plain negation of INT64_MIN would
// overflow, hence saturatingNegate.
SalesIssue::SalesIssue(std::string id, std::string provider, Kind kind, std::int64_t amount,
                       std::string_view currency, Date date, std::optional<std::string> note)
    : id(std::move(id)), provider(std::move(provider)), kind(kind),
      amount(amount >= 0 ? amount : saturatingNegate(amount)), currency(asciiUpper(currency)), date(date),
      note(std::move(note)) {}

// An entry without an id is skipped, because the detector tells issues apart by id alone.
std::vector<SalesIssue> SalesIssue::stripe(const std::vector<SalesEntry>& entries) {
    std::vector<SalesIssue> issues;
    for (const auto& e : entries) {
        // Only money leaving counts; INT64_MIN has no magnitude to show.
        if (!e.id || e.amount >= 0 || e.amount == std::numeric_limits<std::int64_t>::min()) continue;
        // The kind can be set apart from the sign, so a negative entry may still be a sale; that
        // is no issue.
        if (e.kind == SalesEntry::Kind::sale) continue;
        issues.emplace_back(*e.id, "stripe",
                            e.kind == SalesEntry::Kind::refund ? Kind::refund : Kind::dispute, -e.amount,
                            e.currency, e.date);
    }
    return issues;
}

std::vector<SalesIssue> SalesIssue::dodoRefunds(std::string_view body) {
    return readDodoList(body, refundItem);
}

std::vector<SalesIssue> SalesIssue::dodoDisputes(std::string_view body) {
    return readDodoList(body, disputeItem);
}

std::vector<SalesIssue> IssueDetector::newIssues(const std::vector<SalesIssue>& issues,
                                                 std::optional<Date> since, Date now) {
    std::vector<SalesIssue> fresh;
    // Only the id is compared: an issue whose note or amount changes later is not reported again.
    if (primed) {
        for (const auto& issue : issues)
            if (!seen.contains(issue.id)) fresh.push_back(issue);
    } else if (since) {
        // With since ten days back the threshold is seven days back; with since yesterday it is
        // since itself. An issue dated exactly at the threshold is left out.
        const Date threshold = std::max(*since, now.adding(-kIssueLookBack));
        for (const auto& issue : issues)
            if (issue.date > threshold) fresh.push_back(issue);
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    // Runs in each case, also on a first call without since: that call reports nothing, but the
    // issues it was given count as known from then on. It comes last because the selection must
    // test against earlier calls only.
    for (const auto& issue : issues)
        seen.insert(issue.id);
    // Set even when the list was empty, so the next call reports whatever ids it finds.
    primed = true;
    return fresh;
}

} // namespace QuorvelKit
