/*
 * Checks how refunds and disputes become issues and how an IssueDetector reports the new ones.
 * Stripe issues are chosen from sales entries already parsed, while Dodo issues are read straight
 * from the refund and dispute replies. Either list can go to newIssues, whose first call learns
 * the ids and reports at most those within a look-back of up to seven days; later calls report ids
 * not seen before, whatever their age. The known ids stay in the detector, so the order of calls
 * matters.
 */
#include "QuorvelKit/Revenue/SalesIssue.h"
#include "QuorvelKit/Revenue/SalesParsers.h"
#include "tests/QuorvelKit/Revenue/RevenueFixtures.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using IssueKind = SalesIssue::Kind;

namespace {

using RevenueFixtures::parseError;

const Date kMarch9 = Date::fromUnix(1741529100); // 2025-03-09T14:05:00Z

// Varies just the id and the date, the two values the detector tests depend on.
SalesIssue issue(std::string id, double unix) {
    return {std::move(id), "dodo", IssueKind::refund, 100, "USD", Date::fromUnix(unix)};
}

std::vector<std::string> ids(const std::vector<SalesIssue>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues)
        out.push_back(i.id);
    return out;
}

} // namespace

TEST(SalesIssue, InitialiserStoresMagnitudeAndUpperCase) {
    const SalesIssue i("r", "stripe", IssueKind::refund, -1500, "eur", kMarch9);
    EXPECT_EQ(i.amount, 1500);
    EXPECT_EQ(i.currency, "EUR");
    // The magnitude of INT64_MIN does not fit in a signed 64-bit value, so it is held at INT64_MAX
    // instead of overflowing on negation.
    EXPECT_EQ(SalesIssue("r", "stripe", IssueKind::refund, INT64_MIN, "", kMarch9).amount, INT64_MAX);
    EXPECT_EQ(SalesIssue::kindFromRaw("dispute"), IssueKind::dispute);
    // Raw kinds match by exact case.
    EXPECT_EQ(SalesIssue::kindFromRaw("Dispute"), std::nullopt);
}

TEST(SalesIssue, StripeSelectionOnlyCountsMoneyLeaving) {
    using K = SalesEntry::Kind;
    // An entry becomes an issue only if it has an id, its kind is refund or dispute and its amount
    // is below zero. INT64_MIN is left out even though it meets all three, so the constructor's
    // upper limit does not come into play here.
    const std::vector<SalesEntry> entries{
        {kMarch9, "usd", -500, false, "txn_refund", K::refund},
        {kMarch9, "usd", -2000, false, "txn_dispute", K::dispute},
        // A won dispute brings money back: no "Dispute opened" card for it.
        {kMarch9, "usd", 2000, false, "txn_reversal", K::dispute},
        {kMarch9, "usd", -300, false, std::nullopt, K::refund},
        {kMarch9, "usd", -300, false, "txn_negative_sale", K::sale},
        {kMarch9, "usd", 4900, true, "txn_sale", K::sale},
        {kMarch9, "usd", INT64_MIN, false, "txn_min", K::dispute},
    };
    const std::vector<SalesIssue> expected{
        {"txn_refund", "stripe", IssueKind::refund, 500, "USD", kMarch9},
        {"txn_dispute", "stripe", IssueKind::dispute, 2000, "USD", kMarch9},
    };
    EXPECT_EQ(SalesIssue::stripe(entries), expected);
}

TEST(SalesIssue, StripePageReversalRaisesNoIssue) {
    // End to end from the reply: the dispute and its later reversal.
    const SalesPage page = SalesTotals::stripe(R"({"data":[
        {"id":"txn_d","type":"adjustment","reporting_category":"dispute","amount":-4900,"currency":"usd","created":1},
        {"id":"txn_r","type":"adjustment","reporting_category":"dispute_reversal","amount":4900,"currency":"usd","created":2}]})");
    ASSERT_EQ(page.entries.size(), 2u);
    const auto issues = SalesIssue::stripe(page.entries);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].id, "txn_d");
    IssueDetector detector;
    // Without this priming call the detector would only learn and return nothing, and the check
    // below would pass even for a reversal wrongly taken as an issue.
    detector.newIssues({}, std::nullopt, Date::fromUnix(10));
    EXPECT_TRUE(
        detector.newIssues(SalesIssue::stripe({page.entries[1]}), std::nullopt, Date::fromUnix(10)).empty());
}

TEST(SalesIssue, DodoRefundsFixture) {
    const auto issues = SalesIssue::dodoRefunds(RevenueFixtures::read("dodo-refunds.json"));
    const std::vector<SalesIssue> expected{
        {"ref_number", "dodo", IssueKind::refund, 1500, "USD", kMarch9, "Customer asked"},
        {"ref_string", "dodo", IssueKind::refund, 1500, "EUR", kMarch9.adding(0.5)},
        // A decimal-point string reads as 0; no currency is the empty text.
        {"ref_review", "dodo", IssueKind::refund, 0, "", kMarch9},
    };
    EXPECT_EQ(issues, expected);
}

TEST(SalesIssue, DodoDisputesFixture) {
    const auto issues = SalesIssue::dodoDisputes(RevenueFixtures::read("dodo-disputes.json"));
    const Date march8 = Date::fromUnix(1741428000);
    // The last field holds a text such as dispute_opened, in the place where a refund has its
    // reason, and may be unset.
    const std::vector<SalesIssue> expected{
        {"dsp_open", "dodo", IssueKind::dispute, 4900, "USD", march8, "dispute_opened"},
        // A bool is no amount here: 0.
        {"dsp_no_status", "dodo", IssueKind::dispute, 0, "GBP", march8},
        {"dsp_lost", "dodo", IssueKind::dispute, 12, "", march8, "dispute_lost"},
    };
    EXPECT_EQ(issues, expected);
}

TEST(SalesIssue, DodoEnvelopesTable) {
    struct Case {
        const char* name;
        const char* body;
        std::optional<SalesParseError> error;
        std::size_t count;
    };
    // Rows decide first: when items holds one, a message beside it is ignored, but with empty
    // items the same message is an error. An object in place of the list counts as no rows, and
    // data is read when items is missing. JSON whose top level is an array is refused in the same
    // way as text that is not JSON.
    const Case cases[] = {
        {"empty items", R"({"items":[]})", std::nullopt, 0},
        {"empty items with message", R"({"items":[],"message":"Unauthorized"})",
         SalesParseError::apiError("Unauthorized"), 0},
        {"error text", R"({"error":"Forbidden"})", SalesParseError::apiError("Forbidden"), 0},
        {"items holding an object", R"({"items":{"refund_id":"r"}})", std::nullopt, 0},
        {"data only",
         R"({"data":[{"refund_id":"r","status":"succeeded","created_at":"2025-03-09T14:05:00Z"}]})",
         std::nullopt, 1},
        {"message beside items",
         R"({"message":"x","items":[{"refund_id":"r","status":"succeeded","created_at":"2025-03-09T14:05:00Z"}]})",
         std::nullopt, 1},
        {"top-level array", R"([{"refund_id":"r"}])", SalesParseError::notJSON(), 0},
        {"not JSON", "Bad Gateway", SalesParseError::notJSON(), 0},
    };
    for (const auto& c : cases) {
        // Both parsers must reject a bad envelope alike. The rows in the accepted bodies are
        // refunds, so their count is checked on dodoRefunds alone.
        if (c.error) {
            EXPECT_EQ(parseError([&] { SalesIssue::dodoRefunds(c.body); }), *c.error) << c.name;
            EXPECT_EQ(parseError([&] { SalesIssue::dodoDisputes(c.body); }), *c.error) << c.name;
        } else {
            EXPECT_EQ(SalesIssue::dodoRefunds(c.body).size(), c.count) << c.name;
        }
    }
}

TEST(IssueDetector, FirstRunAndPrimedBranches) {
    const double now = 100 * 86400.0;
    IssueDetector learner;
    const std::vector<SalesIssue> three{issue("a", now - 10), issue("b", now - 20), issue("c", now - 30)};
    EXPECT_TRUE(learner.newIssues(three, std::nullopt, Date::fromUnix(now)).empty());
    EXPECT_TRUE(learner.primed);
    auto more = three;
    // Age limits only the first call: the primed detector reports this 90-day-old issue because
    // its id is new.
    more.push_back(issue("old", now - 90 * 86400.0)); // months old, never seen
    EXPECT_EQ(ids(learner.newIssues(more, std::nullopt, Date::fromUnix(now))),
              std::vector<std::string>{"old"});
    EXPECT_TRUE(learner.newIssues(more, std::nullopt, Date::fromUnix(now)).empty());

    struct Case {
        const char* name;
        double sinceAgo;
        std::vector<std::string> expected;
    };
    const std::vector<SalesIssue> spread{issue("d8", now - 8 * 86400.0), issue("d6", now - 6 * 86400.0),
                                         issue("h3", now - 3 * 3600.0), issue("h1", now - 3600.0),
                                         issue("at7", now - 7 * 86400.0)};
    // The threshold is the later of since and seven days ago, and an issue must be later than it.
    // Ten days back therefore drops at7, exactly on the limit, as well as d8, and a three-hour
    // look-back drops h3.
    const Case cases[] = {
        {"ten days back: capped at seven", 10 * 86400.0, {"d6", "h3", "h1"}},
        {"two hours back", 2 * 3600.0, {"h1"}},
        {"exactly at the threshold is old", 3 * 3600.0, {"h1"}},
    };
    for (const auto& c : cases) {
        IssueDetector d;
        EXPECT_EQ(ids(d.newIssues(spread, Date::fromUnix(now - c.sinceAgo), Date::fromUnix(now))), c.expected)
            << c.name;
        EXPECT_EQ(d.seen.size(), spread.size()) << c.name; // every id is learnt
    }
}

TEST(IssueDetector, OrderAndRepeats) {
    IssueDetector d;
    // Primes the detector with no ids. The repeated x is then compared with the ids known before
    // that call, which is why both copies return.
    d.newIssues({}, std::nullopt, Date::fromUnix(0));
    // Oldest first; equal dates keep their order; an id given twice comes twice.
    EXPECT_EQ(ids(d.newIssues({issue("late", 50), issue("x", 10), issue("y", 10), issue("x", 10)},
                              std::nullopt, Date::fromUnix(60))),
              (std::vector<std::string>{"x", "y", "x", "late"}));
}
