#pragma once
// One ticker's quote read from a chart service reply, and the texts and
// list rules around it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QuorvelKit {

struct StockQuote {
    std::string symbol;   // as the reply's meta names it; "" when it names none
    std::string currency; // "USD", "EUR", ...; "" when absent
    double price = 0;
    double previousClose = 0;
    std::vector<double> closes; // the day's closes, gaps left out

    double change() const { return price - previousClose; }
    double changeFraction() const { return previousClose != 0 ? (price - previousClose) / previousClose : 0; }

    bool operator==(const StockQuote&) const = default;

    // None when the reply holds no price. Never throws.
    static std::optional<StockQuote> parse(std::string_view body);

    // A typed or stored watch list: split at commas, spaces and line feeds,
    // trimmed, upper-cased, only pieces that look like tickers, no repeats,
    // at most `limit`.
    static std::vector<std::string> symbols(std::string_view text, std::size_t limit);
    // 1 to 20 characters of A-Z, 0-9 and . - = ^ &, at least one letter or
    // digit: "AAPL", "BRK.B", "BTC-USD", "^GSPC", "EURUSD=X", "M&M.NS".
    static bool isTicker(std::string_view symbol);
    // "/v8/finance/chart/%5EGSPC?range=1d&interval=5m": the symbol escaped
    // to RFC 3986 unreserved characters, so nothing in it can change the path.
    static std::string chartPath(std::string_view symbol);

    // "$1,234.50", "€0.9876", "151.20" (no sign for other currencies).
    static std::string priceText(double value, std::string_view currency);
    // "+1.23%", "−0.52%" (U+2212).
    static std::string changeText(double fraction);
    // The pill's unsigned "1.23%".
    static std::string pillText(double fraction);
};

} // namespace QuorvelKit
