/*
 * Checks how new sales are picked out of repeated fetches and how one event is made from them. The
 * first newSales call on a SaleDetector primes it: it learns the entries and reports paid ones
 * later than a limited look-back. Later calls report paid entries whose signature was not yet
 * known, whatever their age. PrimedBySignature and OldestFirstStable make a first call just to
 * prime. Times are seconds before a fixed now, so no result depends on the clock.
 */
#include "QuorvelKit/Revenue/SaleDetector.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

namespace {

constexpr double kNow = 1741529100; // 2025-03-09T14:05:00Z

SalesEntry sale(double secondsAgo, std::int64_t amount = 4900, const char* currency = "USD", bool paid = true,
                std::optional<std::string> id = std::nullopt) {
    return {Date::fromUnix(kNow - secondsAgo), currency, amount, paid, std::move(id)};
}

// Amounts serve as labels, so a short list of numbers shows which entries came back and in what
// order.
std::vector<std::int64_t> amounts(const std::vector<SalesEntry>& entries) {
    std::vector<std::int64_t> out;
    for (const auto& e : entries)
        out.push_back(e.amount);
    return out;
}

const Date now = Date::fromUnix(kNow);

} // namespace

TEST(SaleDetector, Signature) {
    EXPECT_EQ(SaleDetector::signature({Date::fromUnix(90.7), "EUR", 250, true}), "90|250|EUR");
    // The seconds are cut toward zero: -90.7 gives -90, where rounding down would give -91.
    EXPECT_EQ(SaleDetector::signature({Date::fromUnix(-90.7), "EUR", -250, true}), "-90|-250|EUR");
    SalesEntry lower{Date::fromUnix(1), "USD", 1, true};
    lower.currency = "usd"; // as stored, no case change
    EXPECT_EQ(SaleDetector::signature(lower), "1|1|usd");
}

TEST(SaleDetector, FirstRunTable) {
    struct Case {
        const char* name;
        std::optional<double> sinceAgo;
        std::vector<SalesEntry> entries;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {"no look-back only learns", std::nullopt, {sale(60, 1), sale(30, 2)}, {}},
        {"since one hour back", 3600, {sale(7200, 1), sale(1800, 2)}, {2}},
        {"since three days back is capped at one day",
         3 * 86400.0,
         {sale(25 * 3600.0, 1), sale(23 * 3600.0, 2)},
         {2}},
        {"an entry exactly at since is old", 600, {sale(600, 1), sale(599, 2)}, {2}},
        {"unpaid never reported", 3600, {sale(60, 1, "USD", false), sale(30, 2)}, {2}},
    };
    for (const auto& c : cases) {
        SaleDetector d;
        const auto since =
            c.sinceAgo ? std::optional<Date>(Date::fromUnix(kNow - *c.sinceAgo)) : std::nullopt;
        EXPECT_EQ(amounts(d.newSales(c.entries, since, now)), c.expected) << c.name;
        EXPECT_TRUE(d.primed) << c.name;
        // The second call also proves that entries held back as too old were learnt: the
        // 25-hour-old sale is not reported now either.
        EXPECT_TRUE(d.newSales(c.entries, since, now).empty()) << c.name; // nothing twice
    }
}

TEST(SaleDetector, PrimedBySignature) {
    SaleDetector d;
    const std::vector<SalesEntry> first{sale(60, 1), sale(30, 2)};
    d.newSales(first, std::nullopt, now);
    auto more = first;
    more.push_back(sale(5 * 86400.0, 3)); // days old but never seen: still new
    EXPECT_EQ(amounts(d.newSales(more, std::nullopt, now)), std::vector<std::int64_t>{3});

    // Two new sales in the same second, amount and currency are both returned once.
    more.push_back(sale(10, 7));
    more.push_back(sale(10, 7));
    // Entries are compared with what was known before the call, not with each other.
    EXPECT_EQ(amounts(d.newSales(more, std::nullopt, now)), (std::vector<std::int64_t>{7, 7}));
    EXPECT_TRUE(d.newSales(more, std::nullopt, now).empty());

    // An entry seen unpaid is reported once it shows as paid.
    SalesEntry pending = sale(20, 9, "USD", false);
    // The signature carries no paid mark, so learning this entry while unpaid would hide it once
    // it is paid.
    EXPECT_TRUE(d.newSales({pending}, std::nullopt, now).empty());
    pending.paid = true;
    EXPECT_EQ(amounts(d.newSales({pending}, std::nullopt, now)), std::vector<std::int64_t>{9});

    // The detector looks at `paid` only, not at the kind.
    SalesEntry paidRefund{Date::fromUnix(kNow), "USD", -100, true, std::nullopt, SalesEntry::Kind::refund};
    EXPECT_EQ(amounts(d.newSales({paidRefund}, std::nullopt, now)), std::vector<std::int64_t>{-100});
}

TEST(SaleDetector, OldestFirstStable) {
    SaleDetector d;
    // Even an empty first fetch primes the detector; without this call the next one would only
    // learn and return nothing.
    d.newSales({}, std::nullopt, now);
    EXPECT_EQ(amounts(d.newSales({sale(10, 1), sale(50, 2), sale(10, 3), sale(50, 4)}, std::nullopt, now)),
              (std::vector<std::int64_t>{2, 4, 1, 3}));
}

TEST(SaleEvent, Make) {
    EXPECT_EQ(SaleEvent::make("stripe", {}, {}, now), std::nullopt);

    const auto one = SaleEvent::make("dodo", {sale(100, 1900)}, {{"USD", 5000}}, now);
    EXPECT_EQ(one, (SaleEvent{"dodo", 1900, "USD", 1, 1900, 5000, now}));

    // Newest in EUR, two older in USD.
    const std::vector<SalesEntry> mixed{sale(300, 1000, "USD"), sale(10, 2500, "EUR"), sale(200, 700, "USD")};
    // The count covers all three sales, but total and today follow the newest sale's currency:
    // 2500 EUR, with the 1700 USD left out.
    EXPECT_EQ(SaleEvent::make("stripe", mixed, {{"USD", 9000}, {"EUR", 4000}}, now),
              (SaleEvent{"stripe", 2500, "EUR", 3, 2500, 4000, now}));
    // A currency missing from today's totals reads as 0.
    EXPECT_EQ(SaleEvent::make("stripe", mixed, {{"USD", 9000}}, now)->today, 0);

    // Same latest date: the first of them; total sums that currency only.
    const auto tie = SaleEvent::make("stripe", {sale(10, 100), sale(10, 200), sale(50, 300, "usd")}, {}, now);
    EXPECT_EQ(tie->amount, 100);
    EXPECT_EQ(tie->total, 600); // the entry's currency was upper-cased when it was made
    EXPECT_EQ(tie->date, now);
}
