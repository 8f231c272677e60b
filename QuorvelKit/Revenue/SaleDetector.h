#pragma once
// New-sale detection: which paid entries of one provider were not shown
// before, and the one notice a batch of them makes.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "QuorvelKit/Revenue/SalesEntry.h"

namespace QuorvelKit {

struct SaleDetector {
    std::set<std::string> seen; // signatures of every paid entry shown so far
    bool primed = false;

    // "<whole unix seconds>|<amount>|<currency as stored>": one sale to the detector.
    static std::string signature(const SalesEntry& entry);

    // The new paid entries, oldest first (equal dates keep their order).
    // Primed: paid entries whose signature was not seen when the call began.
    // First run without `since`: none. First run with `since`: paid entries
    // dated after the later of `since` and one day before `now`. Every call
    // records the signatures of all its paid entries and primes the detector.
    std::vector<SalesEntry> newSales(const std::vector<SalesEntry>& entries, std::optional<Date> since,
                                     Date now);
};

struct SaleEvent {
    std::string provider;    // "stripe" or "dodo"
    std::int64_t amount = 0; // the newest sale's amount
    std::string currency;    // the newest sale's currency
    std::int64_t count = 0;  // new sales in the batch, any currency
    std::int64_t total = 0;  // sum of the batch's sales in `currency`
    std::int64_t today = 0;  // today's total in `currency`
    Date date;               // the moment of detection

    // None for an empty batch. The newest sale is the first of those with
    // the latest date.
    static std::optional<SaleEvent> make(std::string provider, const std::vector<SalesEntry>& sales,
                                         const CurrencyTotals& todayTotals, Date now);

    friend bool operator==(const SaleEvent&, const SaleEvent&) = default;
};

} // namespace QuorvelKit
