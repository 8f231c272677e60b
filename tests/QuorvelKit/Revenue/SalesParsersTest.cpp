/*
 * Checks how Stripe and Dodo answers, handed in as JSON text, turn into sales pages and payment
 * details. Inputs are fixture files read through RevenueFixtures or short literals built in the
 * tests, and the tables run one literal per case through the parser. An element can count on the
 * page, add to the totals and make an entry independently of one another, so the tests check these
 * outcomes separately. Failures come back through parseError, which lets a test compare the whole
 * error value.
 */
#include "QuorvelKit/Revenue/SalesParsers.h"
#include "tests/QuorvelKit/Revenue/RevenueFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace QuorvelKit;
using Kind = SalesEntry::Kind;

namespace {

using RevenueFixtures::parseError;

// Wraps the text as it stands, so a caller may pass several elements already joined by commas, as
// the overflow test does. The envelope has neither has_more nor error.
std::string stripePage(const std::string& element) {
    return R"({"data":[)" + element + "]}";
}

} // namespace

TEST(SalesParsersStripe, FixturePage) {
    const SalesPage page = SalesTotals::stripe(RevenueFixtures::read("stripe-balance-page.json"));
    // The transaction without "created" still counts in the totals; the fee counts nowhere.
    EXPECT_EQ(page.totals, (CurrencyTotals{{"USD", 4900 - 500 - 2000 + 1000}, {"EUR", 1900}}));
    // The count follows the elements of the page and not the accepted ones: it is 6 while only
    // four entries are expected below. ElementTable relies on the same rule when it wants 1 for
    // skipped elements.
    EXPECT_EQ(page.count, 6);
    EXPECT_TRUE(page.hasMore);
    // The last id comes from a transaction that made no entry, so it must be taken from the raw
    // list and not from the entries.
    EXPECT_EQ(page.lastID, "txn_no_created");
    // The number after the kind is separate from the amount: 4728 beside 4900 for the sale and
    // -3500 beside -2000 for the dispute. An element that lacks it gives nullopt, not a copy of
    // the amount. Trailing values left out here take their defaults.
    const std::vector<SalesEntry> expected{
        {Date::fromUnix(1741529100), "USD", 4900, true, "txn_sale", Kind::sale, 4728, "DE", "Pro"},
        {Date::fromUnix(1741529200), "EUR", 1900, true, "txn_card_country", Kind::sale, std::nullopt, "FR",
         "Starter"},
        {Date::fromUnix(1741529300), "USD", -500, false, "txn_refund", Kind::refund, -500},
        {Date::fromUnix(1741529400), "USD", -2000, false, "txn_dispute", Kind::dispute, -3500},
    };
    EXPECT_EQ(page.entries, expected);
}

// Runs one element per case, so a failure points at a single rule on type, category, sign or
// amount format. Rejection is silent: a bad element gives no entry and no total, and the call does
// not throw.
TEST(SalesParsersStripe, ElementTable) {
    struct Case {
        const char* name;
        std::string element;
        std::optional<std::int64_t> amount; // entry amount, none for no entry
        // Must be set whenever amount is, because the loop reads both after testing amount alone.
        std::optional<Kind> kind;
        bool paid;
        // Keys are upper case although the elements say "usd", so the parser must normalise the
        // code before it adds to the totals.
        CurrencyTotals totals;
    };
    // The sign rule depends on the kind. A refund of 500 becomes -500 and one of -700 stays -700,
    // while a dispute keeps the sign it came with, so a reversal of 2000 adds money back. That is
    // also why INT64_MIN is dropped as a refund, since its positive counterpart does not fit in 64
    // bits, but passes as a dispute. A zero charge still makes an entry and a USD total of 0; it
    // is just not marked paid.
    const Case cases[] = {
        {"refund type made negative",
         R"({"type":"refund","amount":500,"currency":"usd","created":1})",
         -500,
         Kind::refund,
         false,
         {{"USD", -500}}},
        {"refund category",
         R"({"type":"x","reporting_category":"refund","amount":-700,"currency":"usd","created":1})",
         -700,
         Kind::refund,
         false,
         {{"USD", -700}}},
        {"dispute reversal keeps its sign",
         R"({"type":"adjustment","reporting_category":"dispute_reversal","amount":2000,"currency":"usd","created":1})",
         2000,
         Kind::dispute,
         false,
         {{"USD", 2000}}},
        {"other category skipped",
         R"({"type":"payout","reporting_category":"payout","amount":9,"currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"category compared exactly",
         R"({"type":"x","reporting_category":"Refund","amount":9,"currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"zero charge is not paid",
         R"({"type":"charge","amount":0,"currency":"usd","created":1})",
         0,
         Kind::sale,
         false,
         {{"USD", 0}}},
        {"float amount cut",
         R"({"type":"charge","amount":12.9,"currency":"usd","created":1})",
         12,
         Kind::sale,
         true,
         {{"USD", 12}}},
        {"bool amount reads as 1",
         R"({"type":"charge","amount":true,"currency":"usd","created":1})",
         1,
         Kind::sale,
         true,
         {{"USD", 1}}},
        {"decimal string skipped",
         R"({"type":"charge","amount":"12.5","currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"spaced string skipped",
         R"({"type":"charge","amount":" 12","currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"null amount skipped",
         R"({"type":"charge","amount":null,"currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"missing currency skipped",
         R"({"type":"charge","amount":5,"created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"missing type skipped",
         R"({"amount":5,"currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        // Outside amounts never reach undefined arithmetic: the item is dropped.
        {"1e30 dropped",
         R"({"type":"charge","amount":1e30,"currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"refund of INT64_MIN dropped",
         R"({"type":"refund","amount":-9223372036854775808,"currency":"usd","created":1})",
         std::nullopt,
         std::nullopt,
         false,
         {}},
        {"INT64_MIN dispute kept as signed",
         R"({"type":"x","reporting_category":"dispute","amount":-9223372036854775808,"currency":"usd","created":1})",
         INT64_MIN,
         Kind::dispute,
         false,
         {{"USD", INT64_MIN}}},
    };
    for (const auto& c : cases) {
        const SalesPage page = SalesTotals::stripe(stripePage(c.element));
        EXPECT_EQ(page.totals, c.totals) << c.name;
        // Skipped elements count too, so this is 1 for every row of the table.
        EXPECT_EQ(page.count, 1) << c.name;
        // Has to be an ASSERT: the checks below index entries[0], which would be out of bounds on
        // an empty list. A failure here ends the whole test, so later cases do not run.
        ASSERT_EQ(page.entries.size(), c.amount ? 1u : 0u) << c.name;
        if (c.amount) {
            EXPECT_EQ(page.entries[0].amount, *c.amount) << c.name;
            EXPECT_EQ(page.entries[0].kind, *c.kind) << c.name;
            EXPECT_EQ(page.entries[0].paid, c.paid) << c.name;
        }
    }
}

// The largest 64-bit value ends in 775807, so after "a" the USD sum has room for 807 more. The
// 1000 of "b" does not fit and is dropped, while "c" is accepted because each currency has its own
// sum.
TEST(SalesParsersStripe, SumThatWouldOverflowDropsTheItem) {
    const SalesPage page = SalesTotals::stripe(stripePage(
        R"({"id":"a","type":"charge","amount":9223372036854775000,"currency":"usd","created":1},
           {"id":"b","type":"charge","amount":1000,"currency":"usd","created":2},
           {"id":"c","type":"charge","amount":1000,"currency":"eur","created":3})"));
    EXPECT_EQ(page.totals, (CurrencyTotals{{"USD", 9223372036854775000}, {"EUR", 1000}}));
    // The dropped item must be missing from the entries as well as from the totals, otherwise the
    // two would disagree about the same page.
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].id, "a");
    EXPECT_EQ(page.entries[1].id, "c");
    EXPECT_EQ(page.count, 3);
}

// Country and product are optional extras: an unusable value leaves the field empty, but the entry
// itself remains. Each case therefore expects exactly one entry.
TEST(SalesParsersStripe, CountryAndProductRules) {
    struct Case {
        const char* name;
        std::string element;
        std::optional<std::string> country;
        std::optional<std::string> product;
    };
    // Ends in a comma and leaves the object open; each case adds its own members and the closing
    // brace. The fixed part is a valid charge, so a missing entry cannot be blamed on the amount
    // or date.
    const std::string head = R"({"type":"charge","amount":5,"currency":"usd","created":1,)";
    // A usable country is two ASCII letters and comes out in upper case, as "gb" gives "GB". The
    // non-ASCII case needs an ordinary literal, because a raw string would not turn \xC3\xA9 into
    // bytes. For the product, a source object with an empty description blocks the outer one,
    // whereas a source that is plain text lets "Outer" through.
    const Case cases[] = {
        // A text address country decides even when unusable: no fall back to the card.
        {"three letters",
         head +
             R"("source":{"billing_details":{"address":{"country":"USA"}},"payment_method_details":{"card":{"country":"gb"}}}})",
         std::nullopt, std::nullopt},
        {"digit", head + R"("source":{"billing_details":{"address":{"country":"U1"}}}})", std::nullopt,
         std::nullopt},
        {"non-ASCII letter",
         head + "\"source\":{\"billing_details\":{\"address\":{\"country\":\"\xC3\xA9s\"}}}}", std::nullopt,
         std::nullopt},
        {"empty", head + R"("source":{"billing_details":{"address":{"country":""}}}})", std::nullopt,
         std::nullopt},
        {"address without country falls back to card",
         head +
             R"("source":{"billing_details":{"address":{}},"payment_method_details":{"card":{"country":"gb"}}}})",
         "GB", std::nullopt},
        {"empty source description is no product and no fallback",
         head + R"("description":"Outer","source":{"description":""}})", std::nullopt, std::nullopt},
        {"source that is not an object", head + R"("description":"Outer","source":"src_1"})", std::nullopt,
         "Outer"},
    };
    for (const auto& c : cases) {
        const SalesPage page = SalesTotals::stripe(stripePage(c.element));
        ASSERT_EQ(page.entries.size(), 1u) << c.name;
        EXPECT_EQ(page.entries[0].country, c.country) << c.name;
        EXPECT_EQ(page.entries[0].product, c.product) << c.name;
    }
}

TEST(SalesParsersStripe, ErrorsAndEnvelopes) {
    EXPECT_EQ(parseError([] { SalesTotals::stripe(RevenueFixtures::read("stripe-error.json")); }),
              SalesParseError::apiError("Invalid API Key provided: rk_live_****"));
    // A message that is not text cannot be shown, so a fixed text takes its place; the answer is
    // still an API error because error is an object.
    EXPECT_EQ(parseError([] { SalesTotals::stripe(R"({"error":{"message":5}})"); }),
              SalesParseError::apiError("Stripe error"));
    // An array is valid JSON, yet it gives the same error as the HTML below: notJSON also covers a
    // root that is not an object.
    EXPECT_EQ(parseError([] { SalesTotals::stripe("[]"); }), SalesParseError::notJSON());
    EXPECT_EQ(parseError([] { SalesTotals::stripe("<html>"); }), SalesParseError::notJSON());
    // An error that is not an object is ignored.
    const SalesPage page = SalesTotals::stripe(
        R"({"error":"nope","has_more":"true","data":[{"type":"charge","amount":1,"currency":"usd","created":1}]})");
    EXPECT_EQ(page.entries.size(), 1u);
    EXPECT_FALSE(page.hasMore); // only a JSON bool says so
    // The element has no id, and that leaves the page without a last id instead of with an empty
    // one.
    EXPECT_EQ(page.lastID, std::nullopt);
    // A list with a non-object element is no list.
    EXPECT_EQ(
        SalesTotals::stripe(R"({"data":[{"type":"charge","amount":1,"currency":"usd","created":1},2]})"),
        SalesPage{});
}

// Covers a page where counting, adding up and making an entry part ways: seven elements, three
// amounts in the totals and two entries.
TEST(SalesParsersDodo, FixturePage) {
    const SalesPage page = SalesTotals::dodo(RevenueFixtures::read("dodo-payments-page.json"));
    // pay_4's date has no time: it counts but makes no entry. pay_5's null
    // total is not replaced by its amount; {} and the entry without currency are skipped.
    EXPECT_EQ(page.totals, (CurrencyTotals{{"USD", 4900 + 1900}, {"EUR", 2900}}));
    EXPECT_EQ(page.count, 7);
    EXPECT_FALSE(page.hasMore);
    EXPECT_EQ(page.lastID, "pay_7");
    const std::vector<SalesEntry> expected{
        {Date::fromUnix(1741529100.123), "USD", 4900, true, "pay_1", Kind::sale},
        {Date::fromUnix(1741529100), "EUR", 2900, true, "pay_2", Kind::sale},
    };
    // Guards the indexing below. The first entry is not compared as a whole, because its date has
    // a fraction of a second that parsing may round differently; its date and amount are checked
    // one by one.
    ASSERT_EQ(page.entries.size(), expected.size());
    // Doubles of this size lie about 2.4e-7 apart, so the tolerance allows a few rounding steps
    // and still catches a lost millisecond part.
    EXPECT_NEAR(page.entries[0].date.unixSeconds, 1741529100.123, 1e-6);
    EXPECT_EQ(page.entries[1], expected[1]);
    EXPECT_EQ(page.entries[0].amount, 4900);
}

// An error text beside an empty or missing list throws, while a list with entries wins over any
// message. Without a usable text, an empty result is simply an empty page.
TEST(SalesParsersDodo, EnvelopesAndMessages) {
    struct Case {
        const char* name;
        const char* body;
        // When set, the call must throw this text and the entries value is not looked at; when
        // empty, the call must return and the entries are counted.
        std::optional<std::string> apiError;
        std::size_t entries;
    };
    const std::string item =
        R"({"payment_id":"p","status":"succeeded","amount":5,"currency":"usd","created_at":"2025-01-01T00:00:00Z"})";
    // The first key present decides, even if its value is useless. A null message keeps "B" from
    // being reported, and an items object keeps the valid payment under data from being read.
    const Case cases[] = {
        {"empty items with message", R"({"items":[],"message":"Unauthorized"})", "Unauthorized", 0},
        {"missing list with error", R"({"error":"Forbidden"})", "Forbidden", 0},
        {"message wins over error", R"({"message":"A","error":"B"})", "A", 0},
        {"present non-text message hides error", R"({"message":null,"error":"B"})", std::nullopt, 0},
        {"empty without text", R"({"items":[]})", std::nullopt, 0},
        {"items of wrong type are not replaced by data",
         R"({"items":{},"data":[{"payment_id":"p","status":"paid","amount":5,"currency":"usd","created_at":"2025-01-01T00:00:00Z"}]})",
         std::nullopt, 0},
    };
    for (const auto& c : cases) {
        if (c.apiError) {
            EXPECT_EQ(parseError([&] { SalesTotals::dodo(c.body); }), SalesParseError::apiError(*c.apiError))
                << c.name;
        } else {
            EXPECT_EQ(SalesTotals::dodo(c.body).entries.size(), c.entries) << c.name;
        }
    }
    // Data envelope, and a message beside a full list does not throw.
    EXPECT_EQ(SalesTotals::dodo(R"({"data":[)" + item + "]}").entries.size(), 1u);
    EXPECT_EQ(SalesTotals::dodo(R"({"message":"hi","items":[)" + item + "]}").entries.size(), 1u);
    // A bare JSON string parses without trouble but has no members, so it is refused like text
    // that does not parse.
    EXPECT_EQ(parseError([] { SalesTotals::dodo("\"text\""); }), SalesParseError::notJSON());
}

// Net is the settlement amount less the settlement tax, and it exists only in the settlement
// currency.
TEST(SalesParsersDodo, DetailFixtureAndNet) {
    const SalesPaymentDetail detail =
        SalesTotals::dodoDetail(RevenueFixtures::read("dodo-payment-detail.json"));
    EXPECT_EQ(detail.country, "NL");
    EXPECT_EQ(detail.tax, 851);
    EXPECT_EQ(detail.settlementAmount, 9000);
    EXPECT_EQ(detail.settlementTax, 500);
    EXPECT_EQ(detail.settlementCurrency, "USD");
    const std::vector<SalesPaymentDetail::Item> items{{"pdt_pro", 3}, {"pdt_addon", 1}, {"pdt_plain", 1}};
    EXPECT_EQ(detail.products, items);
    // 9000 less 500 gives 8500. The lower-case code matches the stored "USD", while the EUR
    // question below gets no value because nothing is converted.
    EXPECT_EQ(detail.net("usd"), 8500);
    EXPECT_EQ(detail.net("EUR"), std::nullopt);

    SalesPaymentDetail noTax;
    noTax.settlementAmount = 100;
    noTax.settlementCurrency = "USD";
    // With no settlement tax set, nothing is taken off and the full 100 is the net.
    EXPECT_EQ(noTax.net("USD"), 100);
    noTax.settlementAmount = INT64_MIN;
    noTax.settlementTax = 1;
    EXPECT_EQ(noTax.net("USD"), std::nullopt); // the difference has no 64-bit value
}

TEST(SalesParsersDodo, DetailErrors) {
    EXPECT_EQ(parseError([] { SalesTotals::dodoDetail(R"({"error":"Not found"})"); }),
              SalesParseError::apiError("Not found"));
    // An object with neither a payment_id nor an error text is still refused, with a fixed
    // message, so it cannot pass as an empty detail.
    EXPECT_EQ(parseError([] { SalesTotals::dodoDetail(R"({"code":404})"); }),
              SalesParseError::apiError("Unexpected answer from Dodo"));
    EXPECT_EQ(parseError([] { SalesTotals::dodoDetail("[1]"); }), SalesParseError::notJSON());
    // The key's presence is what counts, even when it holds null.
    EXPECT_EQ(SalesTotals::dodoDetail(R"({"payment_id":null})"), SalesPaymentDetail{});
}

// Pins the key names of the stored form, since data written with other names could not be read
// back. Fields that are not set are left out instead of being written as null.
TEST(SalesParsersDodo, DetailStoredFormRoundTrips) {
    SalesPaymentDetail detail;
    detail.country = "DE";
    detail.settlementAmount = 9000;
    detail.settlementCurrency = "USD";
    detail.products = {{"pdt_1", 2}};
    const nlohmann::json stored = detail.toJson();
    EXPECT_EQ(stored, nlohmann::json::parse(
                          R"({"country":"DE","settlementAmount":9000,"settlementCurrency":"USD",
                              "products":[{"productID":"pdt_1","quantity":2}]})"));
    EXPECT_EQ(SalesPaymentDetail::fromJson(stored), detail);
    // Reading is more lenient than writing here: null counts as not set, the same as a missing
    // key.
    EXPECT_EQ(SalesPaymentDetail::fromJson(nlohmann::json::parse(R"({"tax":null,"products":[]})")),
              SalesPaymentDetail{});
    // One bad field rejects the whole detail. The products list is required even when it is empty,
    // each item needs its quantity, and numbers are not converted from text or cut from fractions,
    // unlike the float amounts accepted from Stripe.
    for (const char* bad : {R"({})", R"({"products":[{"productID":"a"}]})", R"({"tax":"5","products":[]})",
                            R"({"tax":1.5,"products":[]})", R"({"country":3,"products":[]})", "[]"})
        EXPECT_EQ(SalesPaymentDetail::fromJson(nlohmann::json::parse(bad)), std::nullopt) << bad;
}

// A name is optional, so every failure gives nullopt, even text that is not JSON, where the page
// and detail parsers throw. An empty name counts as none.
TEST(SalesParsersDodo, ProductName) {
    EXPECT_EQ(SalesTotals::dodoProductName(R"({"name":"Pro"})"), "Pro");
    EXPECT_EQ(SalesTotals::dodoProductName(R"({"name":""})"), std::nullopt);
    EXPECT_EQ(SalesTotals::dodoProductName(R"({"name":5})"), std::nullopt);
    EXPECT_EQ(SalesTotals::dodoProductName(R"(["Pro"])"), std::nullopt);
    EXPECT_EQ(SalesTotals::dodoProductName("nope"), std::nullopt);
}
