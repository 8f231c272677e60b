#pragma once
// Day-based sales arithmetic: the span of history to fetch, the money of a
// window, one bucket per calendar day, a period against the one before it,
// the main currency and major units. `now` and the calendar come from the
// caller; totals are net of refunds and disputes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Revenue/SalesEntry.h"

namespace QuorvelKit {

// One calendar day of a bar chart.
struct SalesDay {
    Date day; // the start of the day
    CurrencyTotals totals;
    std::int64_t paid = 0;
    friend bool operator==(const SalesDay&, const SalesDay&) = default;
};

// The money of the last n days and, when the history reaches, of the n days before.
struct SalesPeriod {
    CurrencyTotals totals;
    std::int64_t paid = 0;
    std::optional<CurrencyTotals> previous;

    // Percent change of `currency` against the previous period; none without
    // a previous total above 0.
    std::optional<double> delta(std::string_view currency) const;

    friend bool operator==(const SalesPeriod&, const SalesPeriod&) = default;
};

struct SalesWindow {
    CurrencyTotals totals;
    std::int64_t paid = 0;
    friend bool operator==(const SalesWindow&, const SalesWindow&) = default;
};

namespace SalesDaily {

inline constexpr int kHistoryDays = 30;

// The earlier of 29 days before today and the first day of last month.
Date fetchStart(Date now, const Calendar& calendar);
// Calendar days from the fetch start through today.
int fetchedDays(Date now, const Calendar& calendar);
// The start of the first of the last `days` days (at least one: today).
Date start(int days, Date now, const Calendar& calendar);
// Entries with from ≤ date < to, every kind. An amount that would take a sum
// outside the 64-bit range is left out (as is its paid count).
SalesWindow window(const std::vector<SalesEntry>& entries, Date from, Date to);
// One day per calendar day of the last `days` days, oldest first; an entry
// dated after today lands in today.
std::vector<SalesDay> bucket(const std::vector<SalesEntry>& entries, int days, Date now,
                             const Calendar& calendar);
// The last `days` days through the future, and the same elapsed part of the
// `days` days before when `history` ≥ 2 × `days`.
SalesPeriod period(const std::vector<SalesEntry>& entries, int days, int history, Date now,
                   const Calendar& calendar);
// "USD" whenever it occurs, else the currency with the most money coming in;
// "USD" for no entries.
std::string mainCurrency(const std::vector<SalesEntry>& entries);
// Minor units as major units.
double major(std::int64_t minor, std::string_view currency);
// A fixed made-up month of sales; the same `now` and calendar give the same list.
std::vector<SalesEntry> sample(Date now, const Calendar& calendar);

} // namespace SalesDaily

} // namespace QuorvelKit
