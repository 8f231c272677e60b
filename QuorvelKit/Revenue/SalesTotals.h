#pragma once
// Money helpers: minor-unit digits per currency, the one money text of the
// program, the display order of currencies and the sum of page totals.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvelKit/Revenue/SalesEntry.h"

namespace QuorvelKit {

// An exact decimal: `units` × 10^−`scale`. 1999 cents in USD are {1999, 2}.
struct DecimalAmount {
    std::int64_t units = 0;
    int scale = 0;

    // The plain decimal text without trailing fraction zeros: "19.99", "-25", "1.234".
    std::string text() const;
    double toDouble() const;
    // Equal as numbers: {2500, 2} equals {25, 0}.
    friend bool operator==(const DecimalAmount& a, const DecimalAmount& b) { return a.text() == b.text(); }
};

namespace SalesTotals {

// 0 for the zero-decimal currencies (JPY, KRW, ...), 3 for BHD, JOD, KWD,
// OMR and TND, 2 for every other code; the code may be in any case.
int minorDigits(std::string_view currency);

// The amount as en_US currency text through ICU ("$1,234.56", "-$25.00",
// "¥500"), with exactly the currency's minor digits; when ICU cannot format
// it, the minor units, a space and the code as given ("12 ??").
std::string format(std::int64_t minor, std::string_view currency);

// The codes in display order: "USD" first whenever present, then the larger
// total, then the code in ascending order.
std::vector<std::string> sortedCurrencies(const CurrencyTotals& totals);

// Sums the dictionaries key by key (keys used exactly as given). An amount
// that would take a sum outside the 64-bit range is left out of it.
CurrencyTotals merge(const std::vector<CurrencyTotals>& list);

// The amount as an exact decimal in major units.
DecimalAmount majorValue(std::int64_t minor, std::string_view currency);

// Adds `amount` to `sum` unless the result would leave the 64-bit range;
// false (and `sum` unchanged) then.
inline bool add(std::int64_t& sum, std::int64_t amount) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(sum, amount, &result)) return false;
    sum = result;
    return true;
}

// Adds `amount` to the sum of `code` (a new code starts at 0, so it is
// present even when its amounts sum to 0); false (and `totals` unchanged)
// when that sum would leave the 64-bit range.
bool add(CurrencyTotals& totals, const std::string& code, std::int64_t amount);

// The plain decimal text of an integer ("-1234"), independent of any locale.
std::string decimal(std::int64_t value);

} // namespace SalesTotals

} // namespace QuorvelKit
