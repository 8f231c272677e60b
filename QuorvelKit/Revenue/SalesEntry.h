#pragma once
// One money movement of a payment provider: a sale, a refund or a dispute.
// Money is a signed 64-bit count of minor units (cents, yen, fils); refunds
// and disputes that take money out are negative.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "QuorvelKit/Base/AsciiText.h"
#include "QuorvelKit/Base/Calendar.h"

namespace QuorvelKit {

// Per-currency sums in minor units, keyed by upper-case ISO 4217 code.
using CurrencyTotals = std::map<std::string, std::int64_t>;

struct SalesEntry {
    enum class Kind { sale, refund, dispute };
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(std::string_view raw);

    Date date;
    std::string currency;
    std::int64_t amount = 0;
    bool paid = false;
    std::optional<std::string> id;
    Kind kind = Kind::sale;
    std::optional<std::int64_t> net;
    std::optional<std::string> country;
    std::optional<std::string> product;

    // Upper-cases the currency; without a kind, a negative amount is a
    // refund and anything else a sale.
    SalesEntry(Date date, std::string_view currency, std::int64_t amount, bool paid,
               std::optional<std::string> id = std::nullopt, std::optional<Kind> kind = std::nullopt,
               std::optional<std::int64_t> net = std::nullopt,
               std::optional<std::string> country = std::nullopt,
               std::optional<std::string> product = std::nullopt);

    friend bool operator==(const SalesEntry&, const SalesEntry&) = default;
};

} // namespace QuorvelKit
