/*
 * Turns a flat list of sales entries into one currency's month figures and into paid-sale
 * breakdowns. The summary files each amount under its calendar day; running sums over the days
 * then give the cumulative curves, whose last elements are the totals. The goal forecast works
 * from the pace, day and month length stored in the summary, so it needs one that summary() has
 * filled. The product and country breakdowns share one grouping routine and differ in the key they
 * read and in whether unnamed entries get a fallback label. Currency codes are compared exactly as
 * written.
 */
#include "QuorvelKit/Revenue/SalesMonth.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "QuorvelKit/Revenue/SalesTotals.h"
#include "QuorvelKit/Base/SaturatingMath.h"

namespace QuorvelKit {

namespace {

// The result has one element per input day: {5, 0, -2} gives {5, 5, 3}, and an empty input stays
// empty. The sum saturates instead of overflowing.
std::vector<std::int64_t> runningSums(const std::vector<std::int64_t>& daily) {
    std::vector<std::int64_t> out;
    out.reserve(daily.size());
    std::int64_t sum = 0;
    for (auto v : daily)
        out.push_back(sum = saturatingAdd(sum, v));
    return out;
}

std::vector<SalesBreakdown::Line> group(const std::vector<SalesEntry>& entries, std::string_view currency,
                                        const std::optional<std::string>& (*key)(const SalesEntry&),
                                        std::optional<std::string_view> fallback) {
    // Keyed by label, so entries without a name share a line with a product whose real name equals
    // the fallback.
    std::map<std::string, SalesBreakdown::Line> lines;
    for (const auto& e : entries) {
        if (!e.paid || e.currency != currency) continue;
        const auto& name = key(e);
        if (!name && !fallback) continue;
        const std::string label = name ? *name : std::string(*fallback);
        // A first amount always fits; a later one that cannot be added is left out.
        auto& line = lines.try_emplace(label, SalesBreakdown::Line{label, 0, 0}).first->second;
        if (!SalesTotals::add(line.total, e.amount)) continue;
        // Counted only after the amount was added, so count and total describe the same entries.
        ++line.count;
    }
    std::vector<SalesBreakdown::Line> out;
    for (auto& [name, line] : lines)
        out.push_back(std::move(line));
    // Names are unique here, so the order is fully determined: B 500, A 500 and C 900 come out as
    // C, A, B.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        if (a.total != b.total) return a.total > b.total;
        return a.name < b.name;
    });
    return out;
}

const std::optional<std::string>& productOf(const SalesEntry& e) {
    return e.product;
}
const std::optional<std::string>& countryOf(const SalesEntry& e) {
    return e.country;
}

} // namespace

std::optional<double> SalesMonthSummary::delta() const {
    // A base of zero would divide by zero, and a negative one would flip the sign of the change.
    if (!lastMonthSoFar || *lastMonthSoFar <= 0) return std::nullopt;
    const double before = static_cast<double>(*lastMonthSoFar);
    // 150 against 120 gives 25. Both values become doubles before the subtraction, which keeps it
    // clear of integer overflow.
    return (static_cast<double>(monthToDate) - before) / before * 100.0;
}

double SalesMonthSummary::progress(std::int64_t goal) const {
    if (goal <= 0) return 0;
    // Not capped: 15000 against a goal of 10000 gives 1.5, and a month with net refunds gives a
    // negative fraction.
    return static_cast<double>(monthToDate) / static_cast<double>(goal);
}

std::optional<int> SalesMonthSummary::goalDay(std::int64_t goal) const {
    if (goal <= 0) return std::nullopt;
    // An already reached goal reports today, not the earlier day on which it was crossed.
    if (monthToDate >= goal) return day;
    // The pace is the projected month end, so a smaller pace means the goal is missed this month.
    // Past this check the daily rate is above zero.
    if (pace < goal || monthToDate <= 0) return std::nullopt;
    const double perDay = static_cast<double>(pace) / static_cast<double>(daysInMonth);
    // A pace of 30000 over 30 days is 1000 a day, so a goal of 15500 needs 15.5 days and falls on
    // day 16. The clamp keeps the answer between today and the month's last day.
    const double d = std::ceil(static_cast<double>(goal) / perDay);
    return static_cast<int>(std::clamp(d, static_cast<double>(day), static_cast<double>(daysInMonth)));
}

namespace SalesMonth {

SalesMonthSummary summary(const std::vector<SalesEntry>& entries, std::string_view currency, Date now,
                          Date historyFrom, const Calendar& calendar) {
    SalesMonthSummary s;
    s.currency = std::string(currency);
    const Date monthStart = calendar.startOfMonth(now);
    s.daysInMonth = calendar.daysInMonth(now);
    s.day = calendar.components(now).day;

    std::vector<const SalesEntry*> kept;
    for (const auto& e : entries)
        if (e.currency == currency) kept.push_back(&e);

    // One slot per day through today, so the curve stops at today rather than running flat to the
    // month's end.
    std::vector<std::int64_t> daily(static_cast<std::size_t>(std::max(0, s.day)), 0);
    for (const SalesEntry* e : kept) {
        if (e->date < monthStart || e->date > now || daily.empty()) continue;
        // Days count from 1 and slots from 0; the clamp keeps the index inside the vector.
        const int d = std::clamp(calendar.components(e->date).day, 1, s.day);
        auto& slot = daily[static_cast<std::size_t>(d - 1)];
        // Entries of every kind are summed, so negative refunds lower the day. An amount that
        // cannot be added is not counted as paid either.
        if (!SalesTotals::add(slot, e->amount)) continue;
        if (e->paid) ++s.paid;
    }
    s.cumulative = runningSums(daily);
    s.monthToDate = s.cumulative.empty() ? 0 : s.cumulative.back();

    // Within the first day the month so far is scaled up, not divided by a
    // fraction of a day.
    const double elapsedDays = now.secondsSince(monthStart) / 86'400.0;
    // 3000 after 10 elapsed days of a 30-day month projects to 9000. At noon on the first day, 100
    // projects to 3000, not 6000.
    s.pace = roundedHalfAway(static_cast<double>(s.daysInMonth) *
                             (static_cast<double>(s.monthToDate) / std::max(1.0, elapsedDays)));

    const Date lastMonthStart = calendar.addingMonths(monthStart, -1);
    if (historyFrom <= lastMonthStart) {
        const int lastDays = calendar.daysInMonth(lastMonthStart);
        std::vector<std::int64_t> lastDaily(static_cast<std::size_t>(lastDays), 0);
        // Last month is cut at the same elapsed time as this one. On 31 March that offset runs
        // past the end of a 28-day February, so the cut is capped at the start of March.
        const Date comparisonEnd = std::min(lastMonthStart.adding(now.secondsSince(monthStart)), monthStart);
        std::int64_t soFar = 0;
        for (const SalesEntry* e : kept) {
            if (e->date < lastMonthStart || e->date >= monthStart) continue;
            const int d = std::clamp(calendar.components(e->date).day, 1, lastDays);
            SalesTotals::add(lastDaily[static_cast<std::size_t>(d - 1)], e->amount);
            // Summed apart from the daily slots because the cut can fall in the middle of a day.
            if (e->date < comparisonEnd) SalesTotals::add(soFar, e->amount);
        }
        s.lastMonthCumulative = runningSums(lastDaily);
        s.lastMonthTotal = s.lastMonthCumulative.empty() ? 0 : s.lastMonthCumulative.back();
        s.lastMonthSoFar = soFar;
    }
    return s;
}

} // namespace SalesMonth

namespace SalesBreakdown {

std::vector<Line> products(const std::vector<SalesEntry>& entries, std::string_view currency,
                           std::string_view other) {
    return group(entries, currency, productOf, other);
}

std::vector<Line> countries(const std::vector<SalesEntry>& entries, std::string_view currency) {
    // With no fallback, paid entries that carry no country are left out instead of being grouped.
    return group(entries, currency, countryOf, std::nullopt);
}

std::optional<std::int64_t> net(const std::vector<SalesEntry>& entries, std::string_view currency) {
    std::int64_t sum = 0;
    for (const auto& e : entries) {
        if (e.currency != currency) continue;
        // Unpaid entries such as refunds count here too. A single missing net voids the result,
        // since a partial sum would look complete.
        if (!e.net || !SalesTotals::add(sum, *e.net)) return std::nullopt;
    }
    return sum;
}

std::string flag(std::string_view code) {
    std::string out;
    for (char c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') continue;
        // U+1F1E6 + (letter − 'A') in UTF-8: F0 9F 87 A6…BF.
        out += "\xF0\x9F\x87";
        // For "de", D gives 0xA6 + 3 = 0xA9 and E gives 0xAA as the last byte of its symbol.
        out += static_cast<char>(0xA6 + (c - 'A'));
    }
    return out;
}

} // namespace SalesBreakdown

} // namespace QuorvelKit
