#pragma once
// The month view of revenue: the month so far in one currency, day by day
// and cumulated, last month for comparison, the pace and the goal day, and
// breakdowns of the paid sales by product and by country.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Revenue/SalesEntry.h"

namespace QuorvelKit {

struct SalesMonthSummary {
    std::string currency;
    std::int64_t monthToDate = 0;
    std::int64_t paid = 0;
    std::optional<std::int64_t> lastMonthSoFar; // none when last month is not covered
    std::optional<std::int64_t> lastMonthTotal;
    int day = 1; // today's day of the month
    int daysInMonth = 30;
    std::vector<std::int64_t> cumulative;          // day 1 through today
    std::vector<std::int64_t> lastMonthCumulative; // every day of last month, or empty
    std::int64_t pace = 0;                         // where the month ends at the current rate

    // Percent change against last month so far; none unless that is above 0.
    std::optional<double> delta() const;
    // Month to date as a fraction of the goal (minor units); 0 for a goal ≤ 0.
    double progress(std::int64_t goal) const;
    // The day of the month on which the goal is or would be reached at the
    // current pace; none when it is not reachable.
    std::optional<int> goalDay(std::int64_t goal) const;

    friend bool operator==(const SalesMonthSummary&, const SalesMonthSummary&) = default;
};

namespace SalesMonth {

// `historyFrom` is the earliest date the entries cover (the fetch start):
// last month is compared only when the history reaches its first day.
SalesMonthSummary summary(const std::vector<SalesEntry>& entries, std::string_view currency, Date now,
                          Date historyFrom, const Calendar& calendar);

} // namespace SalesMonth

namespace SalesBreakdown {

struct Line {
    std::string name; // product name or country code
    std::int64_t count = 0;
    std::int64_t total = 0;
    const std::string& id() const { return name; }
    friend bool operator==(const Line&, const Line&) = default;
};

// Paid entries of the currency grouped by product (`other` for none),
// largest total first, equal totals by name.
std::vector<Line> products(const std::vector<SalesEntry>& entries, std::string_view currency,
                           std::string_view other);
// The same by country code, over the paid entries that carry one.
std::vector<Line> countries(const std::vector<SalesEntry>& entries, std::string_view currency);
// The sum of the net amounts of every entry in the currency; none as soon as
// one of them has no net (or the sum leaves the 64-bit range); 0 for none.
std::optional<std::int64_t> net(const std::vector<SalesEntry>& entries, std::string_view currency);
// The flag emoji of a country code: its letters A–Z as regional indicator
// symbols ("de" gives the German flag); other characters are dropped.
std::string flag(std::string_view code);

} // namespace SalesBreakdown

} // namespace QuorvelKit
