/*
 * Checks the path from a typed watch list to a shown price: text is normalised into ticker
 * symbols, a symbol becomes a request path, a JSON reply becomes a quote, and its numbers become
 * text. No request is sent; replies come from recorded files or are assembled in place. The parser
 * must answer an unusable reply with an empty optional, while missing optional fields only lead to
 * fallbacks.
 */
#include "QuorvelKit/Stocks/StockQuote.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace QuorvelKit;

namespace {
// A file that cannot be opened reads as an empty string, with no error raised here.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(QUORVEL_FIXTURES) + "/stocks/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// The second argument lands inside the same result object as the meta value, so it has to start
// with a comma when it is given.
std::string chart(const std::string& meta, const std::string& rest = "") {
    return R"({"chart":{"result":[{"meta":)" + meta + rest + "}],\"error\":null}}";
}
} // namespace

TEST(StockQuote, ParsesARecordedReply) {
    const auto q = StockQuote::parse(fixture("aapl-chart.json"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->symbol, "AAPL");
    EXPECT_EQ(q->currency, "USD");
    EXPECT_DOUBLE_EQ(q->price, 227.48);
    EXPECT_DOUBLE_EQ(q->previousClose, 224.72);
    EXPECT_EQ(q->closes, (std::vector<double>{225.3, 226.2, 226.9, 227.48}));
    EXPECT_NEAR(q->changeFraction(), (227.48 - 224.72) / 224.72, 1e-15);
    EXPECT_FALSE(StockQuote::parse(fixture("not-found.json")));
}

TEST(StockQuote, ReplyShapes) {
    // The base for the change is the first one found of chartPreviousClose, previousClose, the
    // first usable close and the price itself. Entries in the closes that are not numbers are
    // skipped: [null,101.5,null,102.0,"7"] leaves 101.5 and 102.0, and 101.5 becomes the base.
    struct Case {
        const char* name;
        std::string body;
        std::optional<StockQuote> quote;
    } cases[] = {
        {"not JSON", "<html>", std::nullopt},
        {"empty result", R"({"chart":{"result":[]}})", std::nullopt},
        {"null result", R"({"chart":{"result":null}})", std::nullopt},
        {"meta not an object", chart("[]"), std::nullopt},
        {"price as a string", chart(R"({"regularMarketPrice":"12"})"), std::nullopt},
        {"no indicators", chart(R"({"regularMarketPrice":12.5})"), StockQuote{"", "", 12.5, 12.5, {}}},
        {"gaps close up, first close is the base",
         chart(R"({"regularMarketPrice":103,"symbol":"X"})",
               R"(,"indicators":{"quote":[{"close":[null,101.5,null,102.0,"7"]}]})"),
         StockQuote{"X", "", 103, 101.5, {101.5, 102.0}}},
        {"chart close wins", chart(R"({"regularMarketPrice":1,"chartPreviousClose":2,"previousClose":3})"),
         StockQuote{"", "", 1, 2, {}}},
        {"previous close next", chart(R"({"regularMarketPrice":1,"previousClose":3,"currency":"EUR"})"),
         StockQuote{"", "EUR", 1, 3, {}}},
        {"empty quote array", chart(R"({"regularMarketPrice":1})", R"(,"indicators":{"quote":[]})"),
         StockQuote{"", "", 1, 1, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockQuote::parse(c.body), c.quote) << c.name;
    // A previous close of 0 is kept as given, so the fraction must be 0 instead of a division by
    // zero.
    const auto zero = StockQuote::parse(chart(R"({"regularMarketPrice":5,"chartPreviousClose":0})"));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->changeFraction(), 0);
}

TEST(StockQuote, WatchListNormalising) {
    using V = std::vector<std::string>;
    // Commas and whitespace both separate; symbols are put in upper case before duplicates are
    // dropped, so "AAPL" is already there when it comes again. The first occurrence sets the
    // order.
    EXPECT_EQ(StockQuote::symbols("aapl, msft\nAAPL  btc-usd", 10), (V{"AAPL", "MSFT", "BTC-USD"}));
    EXPECT_EQ(StockQuote::symbols("a,b,c,d,e,f,g,h,i,j,k,l", 10).size(), 10u);
    EXPECT_EQ(StockQuote::symbols("\t", 10), V{});
    // The no-break space and the ideographic space separate symbols too.
    EXPECT_EQ(StockQuote::symbols("\tmsft\u00A0,\u3000aapl", 10), (V{"MSFT", "AAPL"}));
    EXPECT_EQ(StockQuote::symbols("brk.b", 10), V{"BRK.B"});
    EXPECT_EQ(StockQuote::symbols("^gspc,eurusd=x", 10), (V{"^GSPC", "EURUSD=X"}));
    // An ampersand is part of some tickers; it reaches the path escaped, so
    // it can never start a query parameter.
    EXPECT_EQ(StockQuote::symbols("m&m.ns, AT&T", 10), (V{"M&M.NS", "AT&T"}));
    EXPECT_EQ(StockQuote::symbols("&", 10), V{});
    EXPECT_EQ(StockQuote::chartPath("M&M.NS"), "/v8/finance/chart/M%26M.NS?range=1d&interval=5m");
    // Nothing that could change a request path survives into the list.
    EXPECT_EQ(StockQuote::symbols("../etc,a/b,x?y,%2F,#,\xC3\xA9", 10), V{});
    // The literal is split because the "e" would otherwise be read as another hex digit of the
    // \x9F escape.
    EXPECT_EQ(StockQuote::symbols("stra\xC3\x9F"
                                  "e",
                                  10),
              V{"STRASSE"}); // full case mapping
    EXPECT_EQ(StockQuote::chartPath("^GSPC"), "/v8/finance/chart/%5EGSPC?range=1d&interval=5m");
    // The path builder escapes on its own and does not rely on the list having dropped such
    // characters: the symbol stays one path segment.
    EXPECT_EQ(StockQuote::chartPath("A/B?x"), "/v8/finance/chart/A%2FB%3Fx?range=1d&interval=5m");
    EXPECT_EQ(StockQuote::chartPath("BRK.B"), "/v8/finance/chart/BRK.B?range=1d&interval=5m");
}

TEST(StockQuote, Texts) {
    // Prices below 1 get four decimals, others two with grouped thousands. A currency with no
    // known sign, or a code in lower case, shows the bare number. 10.125 is exact in binary, so
    // the tie goes to the even digit: 10.12.
    struct Case {
        double value;
        const char* currency;
        const char* text;
    } cases[] = {
        {1234.5, "USD", "$1,234.50"},
        {0.98761, "EUR",
         "\xE2\x82\xAC"
         "0.9876"},
        {63882.5, "USD", "$63,882.50"},
        {151.2, "JPY", "151.20"},
        {7.25, "GBP",
         "\xC2\xA3"
         "7.25"},
        {9.99999, "USD", "$10.00"},
        {-3.5, "USD", "$-3.50"},
        {12, "TRY",
         "\xE2\x82\xBA"
         "12.00"},
        {12, "usd", "12.00"},
        {10.125, "", "10.12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockQuote::priceText(c.value, c.currency), c.text) << c.value;
    EXPECT_EQ(StockQuote::changeText(0.01234), "+1.23%");
    EXPECT_EQ(StockQuote::changeText(-0.0052), "\xE2\x88\x92"
                                               "0.52%");
    EXPECT_EQ(StockQuote::changeText(0), "+0.00%");
    // The sign comes from the value before rounding, so a tiny loss still shows the minus, which
    // is U+2212 and not a hyphen.
    EXPECT_EQ(StockQuote::changeText(-0.00001), "\xE2\x88\x92"
                                                "0.00%");
    EXPECT_EQ(StockQuote::pillText(-0.0123), "1.23%");
}
