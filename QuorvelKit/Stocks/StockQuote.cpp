/*
 * Turns typed text into ticker symbols, builds the chart request path for a symbol, reads the
 * response body into a quote, and writes prices and changes as text. The usual path is symbols,
 * then chartPath, then parse; the request itself is made by the caller. symbols puts text in upper
 * case before isTicker sees it, since isTicker rejects lower case. parse fails without a price but
 * fills in other fields when they are absent.
 */
#include "QuorvelKit/Stocks/StockQuote.h"
#include "QuorvelKit/Base/Figures.h"
#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Base/UnicodeText.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_set>

namespace QuorvelKit {
namespace {
using Json = JsonReader::Json;

// A number that is not finite counts as absent, so parse moves on to its next choice.
std::optional<double> finiteNumber(const Json& object, std::string_view key) {
    const auto v = JsonReader::number(object, key);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Root rules matter here: Turkish ones would turn "i" into a dotted capital, which isTicker
// rejects.
std::string upper(const std::string& s) {
    std::string out;
    icu::UnicodeString::fromUTF8(s).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

} // namespace

// Needs chart.result[0].meta.regularMarketPrice; if any step of that path is missing there is no
// quote.
std::optional<StockQuote> StockQuote::parse(std::string_view body) {
    const auto root = JsonReader::parseObject(body);
    if (!root) return std::nullopt;
    const Json* chart = JsonReader::object(*root, "chart");
    if (!chart) return std::nullopt;
    const Json* result = JsonReader::objects(*chart, "result");
    if (!result || result->empty()) return std::nullopt;
    const Json& entry = result->front();
    const Json* meta = JsonReader::object(entry, "meta");
    if (!meta) return std::nullopt;
    const auto price = finiteNumber(*meta, "regularMarketPrice");
    if (!price) return std::nullopt;

    StockQuote q;
    q.price = *price;
    if (const Json* indicators = JsonReader::object(entry, "indicators")) {
        const Json* quote = JsonReader::value(*indicators, "quote");
        if (quote && quote->is_array() && !quote->empty() && quote->front().is_object()) {
            const Json* close = JsonReader::value(quote->front(), "close");
            // Entries that are not numbers, such as null, are skipped. `closes` can therefore be
            // shorter than the source array, and an index in it does not give a time.
            if (close && close->is_array())
                for (const auto& v : *close)
                    if (v.is_number() && std::isfinite(v.get<double>())) q.closes.push_back(v.get<double>());
        }
    }
    // Must follow the reading of `closes`, whose first value is the third choice. The price itself
    // is the last one, and a change measured against it is zero.
    if (auto c = finiteNumber(*meta, "chartPreviousClose"))
        q.previousClose = *c;
    else if (auto p = finiteNumber(*meta, "previousClose"))
        q.previousClose = *p;
    else if (!q.closes.empty())
        q.previousClose = q.closes.front();
    else
        q.previousClose = q.price;
    q.symbol = JsonReader::text(*meta, "symbol").value_or("");
    q.currency = JsonReader::text(*meta, "currency").value_or("");
    return q;
}

// At least one letter or digit is required: "^GSPC" passes, "--" does not.
bool StockQuote::isTicker(std::string_view symbol) {
    if (symbol.empty() || symbol.size() > 20) return false;
    bool alnum = false;
    for (const char c : symbol) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // '&' appears in real tickers ("M&M.NS"); the chart path escapes it.
        if (!letterOrDigit && c != '.' && c != '-' && c != '=' && c != '^' && c != '&') return false;
        alnum = alnum || letterOrDigit;
    }
    return alnum;
}

std::vector<std::string> StockQuote::symbols(std::string_view text, std::size_t limit) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    std::size_t start = 0;
    // Runs one step past the end, so the last piece is closed without a separator after it.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ',' && text[i] != ' ' && text[i] != '\n') continue;
        const auto piece = text.substr(start, i - start);
        // Moved on before the checks below, so a rejected piece never runs into the next one.
        start = i + 1;
        if (piece.empty()) continue;
        const std::string symbol = upper(std::string(UnicodeText::trimmedSpaces(piece)));
        if (symbol.empty() || !isTicker(symbol)) continue;
        // Compared in upper case, and the first place is kept: "aapl, msft AAPL" gives AAPL, MSFT.
        if (!seen.insert(symbol).second) continue;
        out.push_back(symbol);
    }
    // Cut at the end, so rejected and repeated pieces do not use up the limit.
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::string StockQuote::chartPath(std::string_view symbol) {
    static const char hex[] = "0123456789ABCDEF";
    std::string path = "/v8/finance/chart/";
    // Unsigned, so that a byte of 0x80 or more gives a valid index into `hex`. "&" is 0x26, hence
    // "M&M.NS" becomes "M%26M.NS" and cannot be taken for a query separator.
    for (const unsigned char c : symbol) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            path += static_cast<char>(c);
        } else {
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    return path + "?range=1d&interval=5m";
}

std::string StockQuote::priceText(double value, std::string_view currency) {
    std::string number;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icu::Locale("en_US"), status));
    if (U_SUCCESS(status) && format && std::isfinite(value)) {
        format->setMinimumFractionDigits(2);
        // Below 10 up to four decimals are shown, and two are always kept: 1.23456 reads "1.2346",
        // 5 reads "5.00" and 1234.5 reads "1,234.50".
        format->setMaximumFractionDigits(value < 10 ? 4 : 2);
        format->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
        icu::UnicodeString text;
        format->format(value, text);
        text.toUTF8String(number);
    }
    // Reached when ICU gave no formatter or the value is not finite.
    if (number.empty()) {
        number = Figures::general(value, 17);
    }
    if (currency == "USD") return "$" + number;
    if (currency == "EUR") return "\xE2\x82\xAC" + number;
    if (currency == "TRY") return "\xE2\x82\xBA" + number;
    if (currency == "GBP") return "\xC2\xA3" + number;
    // Other currencies get the bare number, without their code.
    return number;
}

// Takes a ratio, not a percentage: 0.0123 reads "+1.23%". The sign is chosen separately from the
// absolute value, and zero counts as a rise.
std::string StockQuote::changeText(double fraction) {
    return std::string(fraction >= 0 ? "+" : "\xE2\x88\x92") + Figures::fixed(std::abs(fraction * 100), 2) +
           "%";
}

// Leaves the sign out, so 0.0123 and -0.0123 both read "1.23%" and the direction has to be shown
// by other means.
std::string StockQuote::pillText(double fraction) {
    return Figures::fixed(std::abs(fraction * 100), 2) + "%";
}

} // namespace QuorvelKit
