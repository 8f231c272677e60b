/*
 * Picks out the paid entries not reported before and condenses a batch of sales into one notice.
 * newSales compares the signatures of the current entries with the seen set and then adds them to
 * it. That memory lasts from call to call, so one detector must be kept for the successive lists
 * of a provider.
 */
#include "QuorvelKit/Revenue/SaleDetector.h"

#include <algorithm>

#include "QuorvelKit/Base/JsonReader.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

namespace QuorvelKit {

namespace {

constexpr double kSaleLookBack = 86'400; // one day

} // namespace

// The id plays no part: sales with equal second, amount and currency share a signature. 4900 USD
// at 1700000000.9 gives "1700000000|4900|USD".
std::string SaleDetector::signature(const SalesEntry& entry) {
    // Whole seconds, cut towards zero. A date beyond the 64-bit range of
    // seconds (never a real sale) is written as 0 rather than overflowing.
    const std::int64_t seconds = JsonReader::truncatedInteger(entry.date.unixSeconds).value_or(0);
    return SalesTotals::decimal(seconds) + "|" + SalesTotals::decimal(entry.amount) + "|" + entry.currency;
}

std::vector<SalesEntry> SaleDetector::newSales(const std::vector<SalesEntry>& entries,
                                               std::optional<Date> since, Date now) {
    std::vector<const SalesEntry*> paid;
    for (const auto& e : entries)
        if (e.paid) paid.push_back(&e);

    std::vector<SalesEntry> fresh;
    // signatures[i] belongs to paid[i]; the selection below relies on the equal order.
    std::vector<std::string> signatures;
    signatures.reserve(paid.size());
    for (const SalesEntry* e : paid)
        signatures.push_back(signature(*e));

    if (primed) {
        for (std::size_t i = 0; i < paid.size(); ++i)
            if (!seen.contains(signatures[i])) fresh.push_back(*paid[i]);
    } else if (since) {
        // With since three days back the cutoff is one day back; with since two hours back it is
        // since itself. A sale dated exactly at the cutoff is not new.
        const Date cutoff = std::max(*since, now.adding(-kSaleLookBack));
        for (const SalesEntry* e : paid)
            if (e->date > cutoff) fresh.push_back(*e);
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });

    // Only after the selection, which would otherwise find all entries already seen.
    for (auto& s : signatures)
        seen.insert(std::move(s));
    primed = true;
    return fresh;
}

std::optional<SaleEvent> SaleEvent::make(std::string provider, const std::vector<SalesEntry>& sales,
                                         const CurrencyTotals& todayTotals, Date now) {
    if (sales.empty()) return std::nullopt;
    const SalesEntry* newest = &sales.front();
    for (const auto& s : sales)
        if (s.date > newest->date) newest = &s;

    SaleEvent event;
    event.provider = std::move(provider);
    event.amount = newest->amount;
    event.currency = newest->currency;
    event.count = static_cast<std::int64_t>(sales.size());
    // Other currencies are counted but not summed: 4900 USD, 1900 EUR and a newest sale of 2900
    // EUR give count 3 and total 4800.
    for (const auto& s : sales)
        if (s.currency == event.currency)
            SalesTotals::add(event.total, s.amount); // an overflowing sale is left out
    const auto it = todayTotals.find(event.currency);
    event.today = it == todayTotals.end() ? 0 : it->second;
    event.date = now;
    return event;
}

} // namespace QuorvelKit
