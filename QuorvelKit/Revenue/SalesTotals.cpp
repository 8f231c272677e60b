/*
 * Converts whole minor units into exact decimals and currency text, and adds amounts up per
 * currency without overflow. For format, minorDigits picks the scale, decimalText places the
 * decimal point, and a per-thread cache supplies the ICU formatter. The amount reaches ICU as text
 * and not as a double, so large sums keep every digit. The summing functions treat codes as exact
 * keys, while minorDigits and format upper-case them first.
 */
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include <unicode/currunit.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

namespace QuorvelKit {

namespace {

// Codes here and in the next table must be upper case, because minorDigits upper-cases its input
// before searching. Their order does not matter.
constexpr std::array<std::string_view, 16> kZeroDecimal{"BIF", "CLP", "DJF", "GNF", "JPY", "KMF",
                                                        "KRW", "MGA", "PYG", "RWF", "UGX", "VND",
                                                        "VUV", "XAF", "XOF", "XPF"};
constexpr std::array<std::string_view, 5> kThreeDecimal{"BHD", "JOD", "KWD", "OMR", "TND"};

// The magnitude of `units` with a decimal point `scale` digits from the
// right and a leading minus sign: (-2500, 2) is "-25.00". Exact for the
// whole 64-bit range, INT64_MIN included.
std::string decimalText(std::int64_t units, int scale) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic is defined even for INT64_MIN, whose magnitude has no signed
    // 64-bit value.
    const std::uint64_t magnitude = negative
                                        ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(units)
                                        : static_cast<std::uint64_t>(units);
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    std::string digits(buffer, end);
    if (scale > 0) {
        // Pads with zeros until one digit stands before the point: 5 at scale 2 becomes "005" and
        // then "0.05".
        if (digits.size() <= static_cast<std::size_t>(scale))
            digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
    }
    if (negative) digits.insert(0, 1, '-');
    return digits;
}

// Formatters are costly to build and money is shown often: keep a few per
// thread, keyed by code and digits.
const icu::number::LocalizedNumberFormatter* currencyFormatter(const std::string& code, int digits) {
    // The returned pointer refers into this map. A later call on the same thread may clear the
    // map, so use the formatter before asking for another and do not hand it to another thread.
    thread_local std::map<std::string, std::optional<icu::number::LocalizedNumberFormatter>> cache;
    const std::string key = code + static_cast<char>('0' + digits);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= 64) cache.clear(); // codes come from outside: keep the cache bounded
        std::optional<icu::number::LocalizedNumberFormatter> made;
        UErrorCode status = U_ZERO_ERROR;
        icu::CurrencyUnit unit(icu::StringPiece(code.data(), static_cast<int32_t>(code.size())), status);
        if (U_SUCCESS(status)) {
            made = icu::number::NumberFormatter::withLocale(icu::Locale("en_US"))
                       .unit(unit)
                       .precision(icu::number::Precision::fixedFraction(digits));
        }
        // A failed build is stored as an empty entry, so a code that ICU rejects is not tried
        // again on each call while the entry lasts.
        it = cache.emplace(key, std::move(made)).first;
    }
    return it->second ? &*it->second : nullptr;
}

} // namespace

// Equality of amounts compares this text, so equal numbers must come out in the same form. Zeros
// are cut only after a decimal point: {2500, 2} gives "25", while {100, 0} stays "100".
std::string DecimalAmount::text() const {
    std::string t = decimalText(units, scale);
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    if (t == "-0") t = "0";
    return t;
}

// Approximate, unlike text: units beyond 2^53 may be rounded by the cast, and each division can
// round again.
double DecimalAmount::toDouble() const {
    double d = static_cast<double>(units);
    for (int i = 0; i < scale; ++i)
        d /= 10;
    return d;
}

namespace SalesTotals {

int minorDigits(std::string_view currency) {
    const std::string code = asciiUpper(currency);
    if (std::find(kZeroDecimal.begin(), kZeroDecimal.end(), code) != kZeroDecimal.end()) return 0;
    if (std::find(kThreeDecimal.begin(), kThreeDecimal.end(), code) != kThreeDecimal.end()) return 3;
    return 2;
}

std::string format(std::int64_t minor, std::string_view currency) {
    const std::string code = asciiUpper(currency);
    const int digits = minorDigits(code);
    if (const auto* formatter = currencyFormatter(code, digits)) {
        // Uses the same digit count as the formatter, so ICU has nothing to round: 1999 in USD
        // goes in as "19.99".
        const std::string number = decimalText(minor, digits);
        UErrorCode status = U_ZERO_ERROR;
        auto formatted = formatter->formatDecimal(
            icu::StringPiece(number.data(), static_cast<int32_t>(number.size())), status);
        icu::UnicodeString text = formatted.toString(status);
        if (U_SUCCESS(status) && !text.isEmpty()) {
            std::string out;
            text.toUTF8String(out);
            return out;
        }
    }
    return decimal(minor) + " " + std::string(currency);
}

std::vector<std::string> sortedCurrencies(const CurrencyTotals& totals) {
    std::vector<std::pair<std::string, std::int64_t>> pairs(totals.begin(), totals.end());
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        // Only the exact key "USD" is moved to the front. Other totals are compared as plain minor
        // units, with no conversion between currencies.
        const bool aUSD = a.first == "USD", bUSD = b.first == "USD";
        if (aUSD != bUSD) return aUSD;
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    std::vector<std::string> codes;
    codes.reserve(pairs.size());
    for (auto& p : pairs)
        codes.push_back(std::move(p.first));
    return codes;
}

bool add(CurrencyTotals& totals, const std::string& code, std::int64_t amount) {
    // try_emplace stores the amount only for a new code; for a known one it returns the existing
    // sum, which the integer overload then changes in place or leaves alone.
    const auto [it, added] = totals.try_emplace(code, amount);
    return added || add(it->second, amount);
}

CurrencyTotals merge(const std::vector<CurrencyTotals>& list) {
    CurrencyTotals result;
    for (const auto& totals : list)
        for (const auto& [code, amount] : totals)
            add(result, code, amount);
    return result;
}

DecimalAmount majorValue(std::int64_t minor, std::string_view currency) {
    return DecimalAmount{minor, minorDigits(currency)};
}

std::string decimal(std::int64_t value) {
    // The longest text, that of INT64_MIN, has 20 characters, so the buffer cannot run out.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace SalesTotals

} // namespace QuorvelKit
