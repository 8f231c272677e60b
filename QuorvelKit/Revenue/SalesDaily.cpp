/*
 * Turns a flat list of sales entries into totals per window, per day and per period, and builds a
 * sample month. Spans are counted in calendar days ending with today: start gives the first day,
 * on which bucket and period build, while fetchStart and fetchedDays say how far back the history
 * goes. Window and day sums go through count, which leaves out an entry whose amount does not fit.
 * Nothing is kept between calls, and entries need not be sorted.
 */
#include "QuorvelKit/Revenue/SalesDaily.h"

#include <algorithm>
#include <limits>

#include "QuorvelKit/Revenue/DemoSequence.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

namespace QuorvelKit {

namespace {

// Adds an entry to totals and paid count; false (and nothing changed) when
// its currency's sum would leave the 64-bit range.
bool count(CurrencyTotals& totals, std::int64_t& paid, const SalesEntry& entry) {
    if (!SalesTotals::add(totals, entry.currency, entry.amount)) return false;
    if (entry.paid) ++paid;
    return true;
}

} // namespace

// 15000 after 12000 gives 25. A currency absent from the current period counts as 0 and so gives
// -100. Requiring a previous total above 0 also avoids a division by zero.
std::optional<double> SalesPeriod::delta(std::string_view currency) const {
    if (!previous) return std::nullopt;
    const auto p = previous->find(std::string(currency));
    if (p == previous->end() || p->second <= 0) return std::nullopt;
    const auto c = totals.find(std::string(currency));
    const double current = c == totals.end() ? 0.0 : static_cast<double>(c->second);
    const double before = static_cast<double>(p->second);
    return (current - before) / before * 100.0;
}

namespace SalesDaily {

Date fetchStart(Date now, const Calendar& calendar) {
    const Date today = calendar.startOfDay(now);
    const Date windowStart = calendar.addingDays(today, -29);
    const Date previousMonthStart = calendar.addingMonths(calendar.startOfMonth(now), -1);
    // On 15 March this is 1 February; on 1 March after a 28-day February it is 31 January, as 29
    // days then reach further back than the month.
    return previousMonthStart < windowStart ? previousMonthStart : windowStart;
}

// Both end days count, hence the 1: 1 February through 15 March is 43 days in a common year. The
// result is at least 30.
int fetchedDays(Date now, const Calendar& calendar) {
    return calendar.daysBetween(fetchStart(now, calendar), calendar.startOfDay(now)) + 1;
}

// 7 days go back 6 from today; 0 or less is taken as 1.
Date start(int days, Date now, const Calendar& calendar) {
    return calendar.addingDays(calendar.startOfDay(now), -(std::max(1, days) - 1));
}

// The end is exclusive, so an entry on the border of two adjoining windows counts in only one of
// them.
SalesWindow window(const std::vector<SalesEntry>& entries, Date from, Date to) {
    SalesWindow w;
    for (const auto& e : entries)
        if (from <= e.date && e.date < to) count(w.totals, w.paid, e);
    return w;
}

std::vector<SalesDay> bucket(const std::vector<SalesEntry>& entries, int days, Date now,
                             const Calendar& calendar) {
    const int n = std::max(1, days);
    const Date first = start(n, now, calendar);
    std::vector<SalesDay> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back({calendar.addingDays(first, i), {}, 0});

    for (const auto& e : entries) {
        // With earlier entries skipped, the day at low starts no later than the entry from the
        // outset, which the search then preserves.
        if (e.date < first) continue;
        // The last day whose start is not later than the entry.
        int low = 0, high = n - 1;
        while (low < high) {
            // Rounded up: with low 3 and high 4, rounding down would give 3 again and the loop
            // would not end.
            const int mid = (low + high + 1) / 2;
            if (out[static_cast<std::size_t>(mid)].day <= e.date)
                low = mid;
            else
                high = mid - 1;
        }
        auto& day = out[static_cast<std::size_t>(low)];
        count(day.totals, day.paid, e);
    }
    return out;
}

SalesPeriod period(const std::vector<SalesEntry>& entries, int days, int history, Date now,
                   const Calendar& calendar) {
    const Date from = start(days, now, calendar);
    // The open end lets entries dated after now count here, as they do in bucket.
    const SalesWindow current =
        window(entries, from, Date::fromUnix(std::numeric_limits<double>::infinity()));
    SalesPeriod p{current.totals, current.paid, std::nullopt};
    // Both spans must lie within the history: 7 days need at least 14.
    if (history >= 2 * days) {
        // The same elapsed part of the span before: at 14:00 today is
        // compared with yesterday up to 14:00.
        const Date previousStart = calendar.addingDays(from, -days);
        const Date previousEnd = calendar.addingDays(now, -days);
        p.previous = window(entries, previousStart, previousEnd).totals;
    }
    return p;
}

std::string mainCurrency(const std::vector<SalesEntry>& entries) {
    CurrencyTotals incoming;
    for (const auto& e : entries) {
        // Refunds add 0 but still create the key, so a currency with refunds alone takes part in
        // the order. A sum that would overflow stays at the maximum.
        auto& sum = incoming[e.currency];
        if (!SalesTotals::add(sum, std::max<std::int64_t>(0, e.amount)))
            sum = std::numeric_limits<std::int64_t>::max();
    }
    const auto order = SalesTotals::sortedCurrencies(incoming);
    return order.empty() ? "USD" : order.front();
}

double major(std::int64_t minor, std::string_view currency) {
    return SalesTotals::majorValue(minor, currency).toDouble();
}

std::vector<SalesEntry> sample(Date now, const Calendar& calendar) {
    static constexpr std::int64_t prices[] = {1900, 2900, 4900, 9900, 2900, 4900};
    // Only the last day can have slots in the future, so the hour of now changes nothing in the 29
    // days before it.
    DemoSequence random(24301);
    std::vector<SalesEntry> out;
    const Date first = calendar.addingDays(calendar.startOfDay(now), -29);
    for (int i = 0; i < 30; ++i) {
        const Date day = calendar.addingDays(first, i);
        const bool quiet = i % 7 == 5 || i % 7 == 6; // two quiet days a week
        // Grows over the month: 3 to 6 slots on day 0, 7 to 10 on day 29.
        const auto slots = static_cast<int>(random.next() % 4) + i / 6 + (quiet ? 0 : 2) + 1;
        for (int k = 0; k < slots; ++k) {
            // Slots step by 47 minutes with up to 39 added, so times rise within a day. Slot 9
            // gives at most 423 + 39 = 462 minutes, 15:42 when counted from 08:00.
            const auto minute = (47 * static_cast<std::uint64_t>(k) + random.next() % 40) % 840;
            const Date time = day.adding(28'800 + 60.0 * static_cast<double>(minute));
            if (time > now) continue; // a slot in the future draws no amount
            out.emplace_back(time, "USD", prices[random.next() % 6], true, std::nullopt,
                             SalesEntry::Kind::sale);
        }
        // Days 4, 13 and 22 get a refund at 15:00, placed after the day's sales even where one of
        // them is later.
        if (i % 9 == 4) {
            const Date refund = day.adding(15 * 3600.0);
            if (refund <= now)
                out.emplace_back(refund, "USD", -2900, false, std::nullopt, SalesEntry::Kind::refund);
        }
    }
    return out;
}

} // namespace SalesDaily

} // namespace QuorvelKit
