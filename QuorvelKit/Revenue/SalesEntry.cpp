/*
 * Converts entry kinds to and from their words and constructs entries with a normalised currency
 * and a settled kind. rawValue and kindFromRaw must stay inverses, so a new kind needs a line in
 * both.
 */
#include "QuorvelKit/Revenue/SalesEntry.h"
#include "QuorvelKit/Base/AsciiText.h"

namespace QuorvelKit {

std::string_view SalesEntry::rawValue(Kind kind) {
    switch (kind) {
    case Kind::sale:
        return "sale";
    case Kind::refund:
        return "refund";
    case Kind::dispute:
        return "dispute";
    }
    return "sale";
}

std::optional<SalesEntry::Kind> SalesEntry::kindFromRaw(std::string_view raw) {
    if (raw == "sale") return Kind::sale;
    if (raw == "refund") return Kind::refund;
    if (raw == "dispute") return Kind::dispute;
    return std::nullopt;
}

// A given kind wins over the sign: -2900 marked as a dispute stays one. Upper-casing lets "usd"
// and "USD" share one key in CurrencyTotals.
SalesEntry::SalesEntry(Date date, std::string_view currency, std::int64_t amount, bool paid,
                       std::optional<std::string> id, std::optional<Kind> kind,
                       std::optional<std::int64_t> net, std::optional<std::string> country,
                       std::optional<std::string> product)
    : date(date), currency(asciiUpper(currency)), amount(amount), paid(paid), id(std::move(id)),
      kind(kind.value_or(amount < 0 ? Kind::refund : Kind::sale)), net(net), country(std::move(country)),
      product(std::move(product)) {}

} // namespace QuorvelKit
