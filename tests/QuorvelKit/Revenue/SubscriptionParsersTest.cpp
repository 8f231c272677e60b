/*
 * Runs the Stripe and Dodo subscription parsers over fixture pages and inline JSON and compares
 * what comes back with hand-written records. A parser turns one reply into a page: the records it
 * could build, the number of entries it saw, and whether more follow. Entries that can't become a
 * record are dropped quietly but still counted, so the tests check the two numbers apart. A
 * rejected reply throws SalesParseError instead, which parseError catches and returns for
 * comparison. The table tests wrap one entry in a minimal reply and vary a few of its fields.
 */
#include "QuorvelKit/Revenue/SubscriptionParsers.h"
#include "tests/QuorvelKit/Revenue/RevenueFixtures.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;
using Status = SubscriptionRecord::Status;
using Interval = SubscriptionRecord::Interval;

namespace {

using RevenueFixtures::parseError;

// Expected dates are given as Unix seconds; 1735689600, used in several tests, is
// 2025-01-01T00:00:00Z.
Date unix(double s) {
    return Date::fromUnix(s);
}

// One Stripe subscription with the given items, read alone.
std::optional<SubscriptionRecord> stripeOne(const std::string& items, const std::string& extra = "") {
    // extra is spliced in raw between "status" and "items", so a non-empty value must bring its
    // own trailing comma, as in "currency":"eur",. The items argument is the inside of the array,
    // without its brackets.
    const auto page = SalesSubscriptions::stripe(R"({"data":[{"id":"s","created":1,"status":"active",)" +
                                                 extra + R"("items":{"data":[)" + items + "]}}]}");
    // A dropped entry leaves the page empty. front() on an empty vector is undefined, so that case
    // becomes nullopt and the tables can expect it.
    if (page.subs.empty()) return std::nullopt;
    return page.subs.front();
}

} // namespace

TEST(SubscriptionParsersStripe, FixturePage) {
    const auto page = SalesSubscriptions::stripe(RevenueFixtures::read("stripe-subscriptions.json"));
    const Date created = unix(1735689600);
    // Vector equality also checks order and length, so the records must come in the order listed.
    // Where a row has no date after the creation date, no end is expected, even for the cancelled
    // sub_no_end.
    const std::vector<SubscriptionRecord> expected{
        {"sub_two_items", "stripe", Status::active, 2500, "USD", Interval::month, 1, "Pro", created},
        {"sub_yearly", "stripe", Status::trialing, 48000, "USD", Interval::year, 2, "Team yearly", created},
        {"sub_ended", "stripe", Status::cancelled, 0, "USD", Interval::month, 1, "Subscription", created,
         unix(1741000000)},
        // A null "ended_at" is no integer, so "canceled_at" gives the end.
        {"sub_null_end", "stripe", Status::cancelled, 0, "USD", Interval::month, 1, "Subscription", created,
         unix(1740000000)},
        {"sub_no_end", "stripe", Status::cancelled, 0, "USD", Interval::month, 1, "Subscription", created},
        {"sub_cancel_at_period_end", "stripe", Status::active, 0, "USD", Interval::month, 1, "Subscription",
         created},
        {"sub_incomplete", "stripe", Status::pending, 0, "USD", Interval::month, 1, "Subscription", created},
    };
    EXPECT_EQ(page.subs, expected);
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.lastID, "sub_last"); // the last element made no record but still names the cursor
    // Seven records come from eight entries: count is the size of the reply's list, not of subs.
    EXPECT_EQ(page.count, 8);
}

TEST(SubscriptionParsersStripe, PlanNameTable) {
    struct Case {
        const char* name;
        std::string items;
        const char* plan;
    };
    // Within an item the product name goes before the nickname, and the first item that gives a
    // non-empty name decides. In the fourth case the empty product name doesn't fall back to
    // nickname n1 of the same item; the search goes on to the second item and finds Team. Only
    // when no item gives a name does the plan become Subscription.
    const Case cases[] = {
        {"expanded product",
         R"({"price":{"product":{"name":"Pro"},"nickname":"n1"}},{"price":{"nickname":"n2"}})", "Pro"},
        {"nickname when product is an id",
         R"({"price":{"product":"prod_1","nickname":"n1"}},{"price":{"nickname":"n2"}})", "n1"},
        {"second item names it", R"({"price":{}},{"price":{"nickname":"n2"}})", "n2"},
        {"empty product name lets the next item name it",
         R"({"price":{"product":{"name":""},"nickname":"n1"}},{"price":{"product":{"name":"Team"}}})",
         "Team"},
        {"no name at all", R"({"price":{}},{"quantity":3})", "Subscription"},
    };
    for (const auto& c : cases) {
        const auto record = stripeOne(c.items);
        // ASSERT leaves the test at once, which keeps the next line from dereferencing an empty
        // optional; the rows after a failing one are then not run.
        ASSERT_TRUE(record) << c.name;
        EXPECT_EQ(record->plan, c.plan) << c.name;
    }
}

TEST(SubscriptionParsersStripe, AmountIntervalAndCurrencyTable) {
    struct Case {
        const char* name;
        std::string items;
        std::string extra;
        std::optional<std::int64_t> amount; // none: the subscription is dropped
        Interval interval;
        std::int64_t count;
        const char* currency;
    };
    // The amount is the sum of quantity times unit_amount, with a missing quantity taken as 1 and
    // a missing unit amount as 0: 2 x 1000 + 500 = 2500. In the overflow rows, 4 x 2^62 is 2^64,
    // which would wrap to 0 in 64 bits, and 9223372036854775807 + 1 is one above the largest
    // signed value.
    const Case cases[] = {
        {"quantities", R"({"quantity":2,"price":{"unit_amount":1000}},{"price":{"unit_amount":500}})", "",
         2500, Interval::month, 1, "USD"},
        {"no recurring", R"({"price":{"unit_amount":100}})", "", 100, Interval::month, 1, "USD"},
        {"yearly every 2", R"({"price":{"recurring":{"interval":"year","interval_count":2}}})", "", 0,
         Interval::year, 2, "USD"},
        {"unknown interval word", R"({"price":{"recurring":{"interval":"fortnight"}}})", "", 0,
         Interval::month, 1, "USD"},
        {"interval compared exactly", R"({"price":{"recurring":{"interval":"Year"}}})", "", 0,
         Interval::month, 1, "USD"},
        {"zero count stored as 1", R"({"price":{"recurring":{"interval":"week","interval_count":0}}})", "", 0,
         Interval::week, 1, "USD"},
        {"price currency wins", R"({"price":{"currency":"usd"}})", R"("currency":"eur",)", 0, Interval::month,
         1, "USD"},
        {"entry currency", R"({"price":{}})", R"("currency":"eur",)", 0, Interval::month, 1, "EUR"},
        // Amounts that have no 64-bit value drop the subscription.
        {"product overflows", R"({"quantity":4,"price":{"unit_amount":4611686018427387904}})", "",
         std::nullopt, Interval::month, 1, ""},
        {"sum overflows", R"({"price":{"unit_amount":9223372036854775807}},{"price":{"unit_amount":1}})", "",
         std::nullopt, Interval::month, 1, ""},
        {"unit amount 1e30", R"({"price":{"unit_amount":1e30}})", "", std::nullopt, Interval::month, 1, ""},
    };
    for (const auto& c : cases) {
        const auto record = stripeOne(c.items, c.extra);
        // Rows without an amount expect no record, so their interval, count and currency columns
        // are never compared.
        ASSERT_EQ(record.has_value(), c.amount.has_value()) << c.name;
        if (!record) continue;
        EXPECT_EQ(record->amount, *c.amount) << c.name;
        EXPECT_EQ(record->interval, c.interval) << c.name;
        EXPECT_EQ(record->intervalCount, c.count) << c.name;
        EXPECT_EQ(record->currency, c.currency) << c.name;
    }
}

TEST(SubscriptionParsersStripe, StatusWordsAndErrors) {
    // The words are compared exactly, so "Active" is not active. An unknown word, or a value that
    // is not a string, gives pending rather than an error or a dropped entry.
    const std::pair<const char*, Status> words[] = {
        {R"("active")", Status::active},
        {R"("trialing")", Status::trialing},
        {R"("past_due")", Status::pastDue},
        {R"("unpaid")", Status::pastDue},
        {R"("paused")", Status::paused},
        {R"("canceled")", Status::cancelled},
        {R"("incomplete_expired")", Status::cancelled},
        {R"("incomplete")", Status::pending},
        {R"("Active")", Status::pending},
        {"3", Status::pending},
    };
    for (const auto& [word, status] : words) {
        // word goes in as raw JSON, so the strings in the table carry their own quotes and 3
        // arrives as a number. The entry has no "items" at all and must still make a record.
        const auto page = SalesSubscriptions::stripe(
            std::string(R"({"data":[{"id":"s","created":1,"status":)") + word + "}]}");
        ASSERT_EQ(page.subs.size(), 1u) << word;
        EXPECT_EQ(page.subs[0].status, status) << word;
    }
    // An error object without a message gets a fixed text.
    EXPECT_EQ(parseError([] { SalesSubscriptions::stripe(R"({"error":{"type":"x"}})"); }),
              SalesParseError::apiError("Stripe error"));
    EXPECT_EQ(parseError([] { SalesSubscriptions::stripe(R"({"error":{"message":"Expired key"}})"); }),
              SalesParseError::apiError("Expired key"));
    // An array is valid JSON, but the reply must have an object at the top, so it is reported as
    // notJSON too.
    EXPECT_EQ(parseError([] { SalesSubscriptions::stripe("[]"); }), SalesParseError::notJSON());
    // A string under "error" is not taken as an error here; the reply reads as an empty page.
    EXPECT_EQ(SalesSubscriptions::stripe(R"({"error":"x"})"), SubscriptionPage{});
}

TEST(SubscriptionParsersDodo, FixturePage) {
    // Plan names are looked up by product id in this map, which the caller passes in; an entry
    // without a match gets Subscription.
    const std::map<std::string, std::string> names{{"pdt_pro", "Pro"}};
    const auto page = SalesSubscriptions::dodo(RevenueFixtures::read("dodo-subscriptions.json"), names);
    const Date created = unix(1735689600);
    // Fractions of a second in the creation date are kept, as the .25 shows. sub_expired ends at
    // 1738368000, which is 2025-02-01T00:00:00Z, while sub_failed ends at the moment it was
    // created and so has no time in which it could be paying.
    const std::vector<SubscriptionRecord> expected{
        {"sub_yearly", "dodo", Status::active, 48000, "EUR", Interval::year, 1, "Pro", unix(1735689600.25)},
        {"sub_expired", "dodo", Status::cancelled, 1600, "USD", Interval::month, 1, "Pro", created,
         unix(1738368000)},
        {"sub_failed", "dodo", Status::cancelled, 0, "USD", Interval::month, 1, "Subscription", created,
         created},
        {"sub_hold", "dodo", Status::pastDue, 900, "USD", Interval::month, 3, "Subscription",
         unix(1735682400)},
        {"sub_trialing_word", "dodo", Status::pending, 0, "USD", Interval::month, 1, "Subscription", created},
    };
    EXPECT_EQ(page.subs, expected);
    // Five of the seven entries make a record.
    EXPECT_EQ(page.count, 7);
    EXPECT_FALSE(page.hasMore);
    // Without names every plan is "Subscription".
    for (const auto& r : SalesSubscriptions::dodo(RevenueFixtures::read("dodo-subscriptions.json"), {}).subs)
        EXPECT_EQ(r.plan, "Subscription");
}

TEST(SubscriptionParsersDodo, EndDateAndEnvelopes) {
    // Returns the end date of a single entry whose remaining fields are given. It uses EXPECT
    // because ASSERT needs a function that returns void; the last line therefore has to handle an
    // empty page itself.
    auto one = [](const std::string& fields) {
        const auto page = SalesSubscriptions::dodo(
            R"({"data":[{"subscription_id":"s","created_at":"2025-01-01T00:00:00Z",)" + fields + "}]}", {});
        EXPECT_EQ(page.subs.size(), 1u) << fields;
        return page.subs.empty() ? std::optional<Date>{} : page.subs[0].cancelledAt;
    };
    // The creation date is the end that remains when a cancelled entry has a "cancelled_at" that
    // can't be used; "expires_at" is not tried then.
    const Date created = unix(1735689600);
    EXPECT_EQ(
        one(R"("status":"cancelled","cancelled_at":"2025-01-20T00:00:00Z","expires_at":"2025-02-01T00:00:00Z")"),
        unix(1737331200));
    // A present "cancelled_at" decides even when it is null or unreadable.
    EXPECT_EQ(one(R"("status":"cancelled","cancelled_at":null,"expires_at":"2025-02-01T00:00:00Z")"),
              created);
    EXPECT_EQ(one(R"("status":"cancelled","cancelled_at":"soon","expires_at":"2025-02-01T00:00:00Z")"),
              created);
    // An active entry's "cancelled_at" is ignored, so the record has no end date.
    EXPECT_EQ(one(R"("status":"active","cancelled_at":"2025-01-20T00:00:00Z")"), std::nullopt);

    // An amount outside the 64-bit range drops the subscription; the page still counts it.
    const auto huge = SalesSubscriptions::dodo(
        R"({"items":[{"subscription_id":"s","created_at":"2025-01-01T00:00:00Z","recurring_pre_tax_amount":1e30}]})",
        {});
    EXPECT_TRUE(huge.subs.empty());
    EXPECT_EQ(huge.count, 1);

    // A "message" makes the reply an error when the list is empty. Further down, the same field
    // next to a real entry changes nothing.
    EXPECT_EQ(parseError([] { SalesSubscriptions::dodo(R"({"items":[],"message":"Unauthorized"})", {}); }),
              SalesParseError::apiError("Unauthorized"));
    // Unlike with Stripe, a plain string under "error" is the error text here.
    EXPECT_EQ(parseError([] { SalesSubscriptions::dodo(R"({"error":"Forbidden"})", {}); }),
              SalesParseError::apiError("Forbidden"));
    EXPECT_EQ(parseError([] { SalesSubscriptions::dodo("nope", {}); }), SalesParseError::notJSON());
    EXPECT_EQ(SalesSubscriptions::dodo(R"({"items":[]})", {}), SubscriptionPage{});
    // A present "items" of another type is not replaced by "data".
    EXPECT_EQ(
        SalesSubscriptions::dodo(
            R"({"items":"x","data":[{"subscription_id":"s","created_at":"2025-01-01T00:00:00Z"}]})", {}),
        SubscriptionPage{});
    const auto withMessage = SalesSubscriptions::dodo(
        R"({"message":"hi","items":[{"subscription_id":"s","created_at":"2025-01-01T00:00:00Z"}]})", {});
    EXPECT_EQ(withMessage.subs.size(), 1u);
}

TEST(SubscriptionParsersDodo, HundredEntriesWithThreeWithoutId) {
    std::string items;
    for (int i = 0; i < 100; ++i) {
        if (!items.empty()) items += ",";
        // The condition holds for i = 1, 34 and 67; the next hit, 100, is past the loop's end.
        // That gives three entries without an id and 97 with distinct ones.
        items += i % 33 == 1 ? R"({"created_at":"2025-01-01T00:00:00Z"})"
                             : R"({"subscription_id":"s)" + std::to_string(i) +
                                   R"(","created_at":"2025-01-01T00:00:00Z"})";
    }
    const auto page = SalesSubscriptions::dodo(R"({"items":[)" + items + "]}", {});
    EXPECT_EQ(page.count, 100);
    EXPECT_EQ(page.subs.size(), 97u);
}
