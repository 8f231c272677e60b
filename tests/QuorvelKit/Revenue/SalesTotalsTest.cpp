/*
 * Checks the currency arithmetic shared by the sales figures: digits per currency, formatting,
 * ordering, merging and exact decimal values. Amounts stay 64-bit integers in minor units, and
 * several cases use the ends of that range to show that nothing wraps or loses digits.
 */
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <gtest/gtest.h>

using namespace QuorvelKit;

// Case does not matter here, and an unknown or empty code gets two digits.
TEST(SalesTotals, MinorDigits) {
    const std::pair<const char*, int> cases[] = {{"jpy", 0}, {"JPY", 0}, {"XPF", 0}, {"KWD", 3}, {"tnd", 3},
                                                 {"usd", 2}, {"USD", 2}, {"XYZ", 2}, {"", 2}};
    for (const auto& [code, digits] : cases)
        EXPECT_EQ(SalesTotals::minorDigits(code), digits) << code;
}

TEST(SalesTotals, FormatThroughICU) {
    struct Case {
        std::int64_t minor;
        const char* currency;
        const char* text;
    };
    // The literals are split after \xA5, \xA0 and \xAC because a hex escape takes in every hex
    // digit that follows, so "\xA5" and "500" must not touch. In the fallback the minor amount is
    // printed undivided.
    const Case cases[] = {
        {-2500, "USD", "-$25.00"},
        {123456, "USD", "$1,234.56"},
        {1999, "usd", "$19.99"},
        {0, "USD", "$0.00"},
        {500, "JPY",
         "\xC2\xA5"
         "500"},
        {1234, "JPY",
         "\xC2\xA5"
         "1,234"},
        {1234, "KWD",
         "KWD\xC2\xA0"
         "1.234"},
        {5, "KWD",
         "KWD\xC2\xA0"
         "0.005"},
        {1999, "EUR",
         "\xE2\x82\xAC"
         "19.99"},
        // Exact at the ends of the range: no floating point on the way.
        {INT64_MAX, "USD", "$92,233,720,368,547,758.07"},
        {INT64_MIN, "USD", "-$92,233,720,368,547,758.08"},
        // ICU cannot take a code that is not three letters.
        {1250, "dollars", "1250 dollars"},
        {-7, "", "-7 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SalesTotals::format(c.minor, c.currency), c.text) << c.minor << " " << c.currency;
}

TEST(SalesTotals, SortedCurrencies) {
    using V = std::vector<std::string>;
    // USD leads whatever its total, even 100 against 900. The rest go from high to low, with ties
    // in code order.
    EXPECT_EQ(SalesTotals::sortedCurrencies({{"USD", 100}, {"EUR", 900}, {"GBP", 900}}),
              (V{"USD", "EUR", "GBP"}));
    EXPECT_EQ(SalesTotals::sortedCurrencies({{"EUR", 300}, {"CAD", 500}}), (V{"CAD", "EUR"}));
    // Only the upper-case code is put first: USD leads with -5, ahead of "usd" with 900.
    EXPECT_EQ(SalesTotals::sortedCurrencies({{"usd", 900}, {"USD", -5}, {"AUD", 0}}),
              (V{"USD", "usd", "AUD"}));
    EXPECT_EQ(SalesTotals::sortedCurrencies({}), V{});
}

TEST(SalesTotals, Merge) {
    EXPECT_EQ(SalesTotals::merge({{{"EUR", 100}}, {{"EUR", -30}, {"USD", 5}}}),
              (CurrencyTotals{{"EUR", 70}, {"USD", 5}}));
    // Codes are not normalised here, so spellings that differ in case stay separate sums.
    EXPECT_EQ(SalesTotals::merge({{{"usd", 1}}, {{"USD", 2}}}), (CurrencyTotals{{"usd", 1}, {"USD", 2}}));
    EXPECT_EQ(SalesTotals::merge({}), CurrencyTotals{});
    // A page total that would overflow the sum is left out instead of wrapping.
    EXPECT_EQ(SalesTotals::merge({{{"USD", INT64_MAX}}, {{"USD", 1}}, {{"USD", -2}}}),
              (CurrencyTotals{{"USD", INT64_MAX - 2}}));
}

// The fraction is trimmed of trailing zeros, so -2500 cents reads "-25" and 2500 equals the value
// {25, 0}.
TEST(SalesTotals, ExactMajorValues) {
    struct Case {
        std::int64_t minor;
        const char* currency;
        const char* text;
    };
    const Case cases[] = {
        {1999, "USD", "19.99"}, {-2500, "USD", "-25"},
        {1234, "jpy", "1234"},  {1234, "KWD", "1.234"},
        {5, "EUR", "0.05"},     {-5, "EUR", "-0.05"},
        {0, "KWD", "0"},        {INT64_MIN, "USD", "-92233720368547758.08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SalesTotals::majorValue(c.minor, c.currency).text(), c.text)
            << c.minor << " " << c.currency;
    EXPECT_EQ(SalesTotals::majorValue(2500, "USD"), (DecimalAmount{25, 0}));
    EXPECT_DOUBLE_EQ(SalesTotals::majorValue(1234, "KWD").toDouble(), 1.234);
}
