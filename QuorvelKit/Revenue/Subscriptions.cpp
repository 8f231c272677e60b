/*
 * Derives recurring-revenue figures from subscription records. Two methods carry the arithmetic:
 * paying decides whether a record counts at a given moment, and monthly scales its price to one
 * month. The mrr function combines them, and summary calls it for now, for the month start and for
 * each day of the series. Past figures are recomputed from creation and cancellation dates, as no
 * earlier snapshots are kept. The summary picks one currency first and builds everything else from
 * records in that currency, since mrr itself does not separate currencies.
 */
#include "QuorvelKit/Revenue/Subscriptions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "QuorvelKit/Revenue/SalesEntry.h"
#include "QuorvelKit/Base/SaturatingMath.h"

namespace QuorvelKit {

std::string_view SubscriptionRecord::rawValue(Status status) {
    switch (status) {
    case Status::active:
        return "active";
    case Status::trialing:
        return "trialing";
    case Status::pastDue:
        return "pastDue";
    case Status::paused:
        return "paused";
    case Status::cancelled:
        return "cancelled";
    case Status::pending:
        return "pending";
    }
    return "pending";
}

std::optional<SubscriptionRecord::Status> SubscriptionRecord::statusFromRaw(std::string_view raw) {
    // This list is written by hand, so a new status must be added here as well as in rawValue, or
    // its word would read back as none.
    for (Status s : {Status::active, Status::trialing, Status::pastDue, Status::paused, Status::cancelled,
                     Status::pending})
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

std::string_view SubscriptionRecord::rawValue(Interval interval) {
    switch (interval) {
    case Interval::day:
        return "day";
    case Interval::week:
        return "week";
    case Interval::month:
        return "month";
    case Interval::year:
        return "year";
    }
    return "month";
}

std::optional<SubscriptionRecord::Interval> SubscriptionRecord::intervalFromRaw(std::string_view raw) {
    for (Interval i : {Interval::day, Interval::week, Interval::month, Interval::year})
        if (rawValue(i) == raw) return i;
    return std::nullopt;
}

// Brings the fields into the form the calculations rely on. Upper-casing the code lets "usd" and
// "USD" group together in summary, and raising a count below 2 to 1 keeps the division in monthly
// away from zero and negative divisors.
SubscriptionRecord::SubscriptionRecord(std::string id, std::string provider, Status status,
                                       std::int64_t amount, std::string_view currency, Interval interval,
                                       std::int64_t intervalCount, std::string plan, Date createdAt,
                                       std::optional<Date> cancelledAt)
    : id(std::move(id)), provider(std::move(provider)), status(status), amount(amount),
      currency(asciiUpper(currency)), interval(interval),
      intervalCount(intervalCount < 2 ? 1 : intervalCount), plan(std::move(plan)), createdAt(createdAt),
      cancelledAt(cancelledAt) {}

double SubscriptionRecord::monthly() const {
    double factor = 1;
    switch (interval) {
    case Interval::day:
        factor = 365.0 / 12.0;
        break;
    case Interval::week:
        factor = 52.0 / 12.0;
        break;
    case Interval::month:
        factor = 1;
        break;
    case Interval::year:
        factor = 1.0 / 12.0;
        break;
    }
    // 12000 a year gives 1000 a month, 3000 every 3 months gives 1000, and 1000 a week gives about
    // 4333.33. The fraction is kept so that callers can round after summing.
    return static_cast<double>(amount) * factor / static_cast<double>(intervalCount);
}

// A record pays from its creation up to, but not including, its cancellation. The date is tested
// before the status, so a subscription cancelled on the 10th still counts on the 9th, which the
// history needs. Past-due and paused records count as paying; a cancelled one without a date does
// not.
bool SubscriptionRecord::paying(Date t) const {
    if (status == Status::trialing || status == Status::pending) return false;
    if (createdAt > t) return false;
    if (cancelledAt) return *cancelledAt > t;
    return status != Status::cancelled;
}

std::int64_t SubscriptionSummary::arr() const {
    std::int64_t result = 0;
    // On overflow the result stays at the nearest 64-bit limit, with the sign of mrr.
    if (__builtin_mul_overflow(mrr, 12, &result))
        return mrr < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return result;
}

std::optional<double> SubscriptionSummary::growth() const {
    // A start of zero or less gives no meaningful ratio, so there is no growth figure. Otherwise
    // 1200 against 1000 gives 20.
    if (mrrAtMonthStart <= 0) return std::nullopt;
    // In integers where they fit; the difference of two huge values as doubles.
    std::int64_t difference = 0;
    const double d = __builtin_sub_overflow(mrr, mrrAtMonthStart, &difference)
                         ? static_cast<double>(mrr) - static_cast<double>(mrrAtMonthStart)
                         : static_cast<double>(difference);
    return d / static_cast<double>(mrrAtMonthStart) * 100.0;
}

namespace SalesSubscriptions {

std::int64_t mrr(const std::vector<SubscriptionRecord>& records, Date t) {
    double sum = 0;
    for (const auto& r : records)
        if (r.paying(t)) sum += r.monthly();
    // Rounds once, after summing: three yearly plans of 1000 give 250, whereas rounding each one
    // first would give 249.
    return roundedHalfAway(sum);
}

std::optional<SubscriptionSummary> summary(const std::vector<SubscriptionRecord>& records, Date now,
                                           const Calendar& calendar) {
    if (records.empty()) return std::nullopt;

    // The currency with the most monthly revenue paying now; ties go to the
    // code that sorts first, so the answer never depends on hashing.
    std::map<std::string, double> byCurrency;
    for (const auto& r : records)
        if (r.paying(now)) byCurrency[r.currency] += r.monthly();
    // Used when no record is paying now, so the summary still has a currency.
    std::string currency = records.front().currency;
    if (!byCurrency.empty()) {
        auto best = byCurrency.begin();
        for (auto it = byCurrency.begin(); it != byCurrency.end(); ++it)
            if (it->second > best->second) best = it;
        currency = best->first;
    }

    std::vector<SubscriptionRecord> list;
    for (const auto& r : records)
        if (r.currency == currency) list.push_back(r);

    SubscriptionSummary s;
    s.currency = currency;
    const Date monthStart = calendar.startOfMonth(now);

    int payingAtMonthStart = 0;
    for (const auto& r : list) {
        if (r.paying(monthStart)) ++payingAtMonthStart;
        // Only records created before the month count as cancelled here, because one created later
        // is not in the month-start base that churn divides by.
        if (r.cancelledAt && monthStart <= *r.cancelledAt && *r.cancelledAt <= now &&
            r.createdAt < monthStart)
            ++s.cancelledThisMonth;
        if (r.paying(now)) ++s.active;
        if (r.status == SubscriptionRecord::Status::trialing) ++s.trialing;
        if (r.createdAt >= monthStart && r.status != SubscriptionRecord::Status::pending) ++s.newThisMonth;
    }
    if (payingAtMonthStart > 0)
        s.churn = static_cast<double>(s.cancelledThisMonth) / payingAtMonthStart * 100.0;

    const Date today = calendar.startOfDay(now);
    s.series.reserve(kSeriesDays);
    // Counts down so that the oldest day comes first and today last.
    for (int k = kSeriesDays - 1; k >= 0; --k) {
        const Date day = calendar.addingDays(today, -k);
        // Steps to the next day through the calendar and then just back before it, so days that
        // are not 24 hours long still end correctly. The cap at now keeps today's point from
        // looking ahead.
        const Date end = calendar.addingDays(day, 1).adding(-1);
        s.series.push_back(mrr(list, std::min(now, end)));
    }

    std::map<std::string, std::size_t> planIndex;
    for (const auto& r : list) {
        if (!r.paying(now)) continue;
        const std::string key = r.provider + "|" + r.plan;
        // Maps provider and plan to a position in s.plans, so equal plan names from two providers
        // stay separate. The positions hold only until the sort below, which must therefore come
        // after this loop.
        auto [it, added] = planIndex.emplace(key, s.plans.size());
        if (added) s.plans.push_back({r.plan, r.provider, 0, 0});
        auto& plan = s.plans[it->second];
        // Each record is rounded on its own here, so the plan amounts need not add up exactly to
        // s.mrr.
        plan.mrr = saturatingAdd(plan.mrr, roundedHalfAway(r.monthly()));
        ++plan.count;
    }
    std::sort(s.plans.begin(), s.plans.end(), [](const auto& a, const auto& b) {
        if (a.mrr != b.mrr) return a.mrr > b.mrr;
        if (a.name != b.name) return a.name < b.name; // UTF-8 byte order is code point order
        return a.provider < b.provider;
    });

    // Goes back 30 days from the current time, independent of the month start. A record created
    // and cancelled within that span yields two changes.
    const Date since = calendar.addingDays(now, -30);
    for (const auto& r : list) {
        const std::int64_t monthly = roundedHalfAway(r.monthly());
        if (r.createdAt >= since && r.status != SubscriptionRecord::Status::pending)
            s.changes.push_back(
                {SubscriptionSummary::Change::Kind::new_, r.id, r.provider, r.plan, monthly, r.createdAt});
        if (r.cancelledAt && since <= *r.cancelledAt && *r.cancelledAt <= now)
            s.changes.push_back({SubscriptionSummary::Change::Kind::cancelled, r.id, r.provider, r.plan,
                                 saturatingNegate(monthly), *r.cancelledAt});
    }
    // Newest first. Stability keeps the order of insertion for equal dates, so a record's start
    // stays ahead of its cancellation at the same moment.
    std::stable_sort(s.changes.begin(), s.changes.end(),
                     [](const auto& a, const auto& b) { return a.date > b.date; });

    // These two values feed arr and growth, which compute on demand from the finished summary.
    s.mrr = mrr(list, now);
    s.mrrAtMonthStart = mrr(list, monthStart);
    return s;
}

} // namespace SalesSubscriptions

} // namespace QuorvelKit
