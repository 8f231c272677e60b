/*
 * Builds the demo content: sales lists, visitor counts, search figures and subscriptions, all
 * placed relative to the given moment. Sales are made day by day from the oldest to today, with
 * amounts mostly split from a daily target, then shared between the two providers. Sales and
 * subscriptions each start their own seeded sequence, so neither disturbs the other. Within one
 * function the order of draws is part of the result: an added or removed draw changes what comes
 * after it.
 */
#include "QuorvelKit/Revenue/DemoSales.h"

#include <algorithm>
#include <array>

#include "QuorvelKit/Revenue/DemoSequence.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

namespace QuorvelKit {

namespace {

// Repeats are weights: while the whole pool is affordable, 1900 comes up 5 times in 20 and 19900
// twice.
constexpr std::array<std::int64_t, 20> kPricePool{1900, 1900, 1900, 1900, 1900,  2900, 2900,
                                                  2900, 2900, 4900, 4900, 4900,  4900, 9900,
                                                  9900, 9900, 9900, 9900, 19900, 19900};
// These add up to 128400, the value of kRevenueToday in the header; change both together.
constexpr std::array<std::int64_t, 16> kTodayAmounts{4900, 19900, 2900, 9900,  1900, 9900, 4900, 19900,
                                                     2900, 1900,  9900, 19900, 4900, 2900, 9900, 1900};
constexpr std::array<const char*, 16> countries{"US", "US", "DE", "GB", "US", "CA", "FR", "DE",
                                                "NL", "US", "IN", "BR", "US", "GB", "AU", "JP"};

// A day's total as sales from the price pool: each pick is a pool amount of
// at most the remainder plus 500, until less than 1900 remains.
std::vector<std::int64_t> split(std::int64_t total, DemoSequence& random) {
    std::vector<std::int64_t> amounts;
    std::int64_t remaining = total;
    // While at least 1900 remains the cheapest price fits, so the candidates are never empty and
    // the modulo below never divides by zero.
    while (remaining >= 1900) {
        std::vector<std::int64_t> candidates;
        for (auto price : kPricePool)
            if (price <= remaining + 500) candidates.push_back(price);
        const auto pick = candidates[random.next() % candidates.size()];
        amounts.push_back(pick);
        // May go below zero, which ends the loop: with 2400 left, 2900 is allowed and leaves -500.
        // The sum thus ends between 1899 under and 500 over the total.
        remaining -= pick;
    }
    return amounts;
}

// Of the pool prices, 1900 and 2900 are Starter, 4900 and 9900 Pro, 19900 Team.
const char* productFor(std::int64_t amount) {
    if (amount < 3000) return "Starter";
    if (amount < 10000) return "Pro";
    return "Team";
}

// The integer division cuts the proportional part to whole minor units: 4900 gives 4900 - 142 - 30
// = 4728.
std::int64_t stripeNet(std::int64_t amount) {
    return amount - amount * 29 / 1000 - 30;
}
std::int64_t dodoNet(std::int64_t amount) {
    return amount * 92 / 100;
}

} // namespace

namespace DemoData {

std::map<std::string, std::vector<SalesEntry>> sales(Date now, const Calendar& calendar) {
    // Both keys exist from the start, and references into a std::map stay valid, so the two lists
    // can be filled side by side.
    std::map<std::string, std::vector<SalesEntry>> lists{{"stripe", {}}, {"dodo", {}}};
    auto& stripe = lists["stripe"];
    auto& dodo = lists["dodo"];

    const Date startOfToday = calendar.startOfDay(now);
    // Each day's sales spread over the part of the day that has passed today,
    // so today's lie before now (after the first two minutes).
    const double span = std::max(60.0, now.secondsSince(startOfToday) - 60.0);
    DemoSequence random(54080);
    const int days = SalesDaily::fetchedDays(now, calendar);

    for (int daysAgo = days - 1; daysAgo >= 0; --daysAgo) {
        const Date dayStart = calendar.addingDays(startOfToday, -daysAgo);
        std::vector<std::int64_t> amounts;
        if (daysAgo == 0) {
            amounts.assign(kTodayAmounts.begin(), kTodayAmounts.end());
        } else if (daysAgo == 1) {
            amounts = split(114'600, random);
        } else {
            // In major units, rising from 640 at 29 days ago to about 1084 two days ago; older
            // days level off at 600. Fifteen days ago gives 640 + 460 * 14 / 28 = 870, or 643.8 on
            // a weekend, before the random factor of 0.9 to 1.1.
            double base = std::max(600.0, 640.0 + 460.0 * (29 - daysAgo) / 28.0);
            if (calendar.isWeekend(dayStart)) base *= 0.74;
            const double factor = 0.9 + 0.2 * random.unit();
            amounts = split(static_cast<std::int64_t>(factor * base) * 100, random);
        }

        const auto n = static_cast<double>(amounts.size());
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const std::int64_t amount = amounts[i];
            const bool isDodo = (daysAgo + static_cast<int>(i)) % 3 == 2;
            // 7 shares no factor with 16, so 16 sales in a row reach each place in the country
            // table once.
            const auto index =
                static_cast<std::size_t>(3 * daysAgo + 7 * static_cast<int>(i)) % countries.size();
            // Sale i sits in the middle of its share of the span: 12 hours into today, 16 sales
            // over 43140 seconds put the first at about 1348 seconds.
            SalesEntry entry(dayStart.adding((static_cast<double>(i) + 0.5) * span / n), "USD", amount, true,
                             "demo_" + SalesTotals::decimal(daysAgo) + "_" +
                                 SalesTotals::decimal(static_cast<std::int64_t>(i)),
                             SalesEntry::Kind::sale, isDodo ? dodoNet(amount) : stripeNet(amount),
                             std::string(countries[index]), std::string(productFor(amount)));
            (isDodo ? dodo : stripe).push_back(std::move(entry));
        }
        // The history covers at least 30 days, so both refunds are present. Each is appended after
        // its day's sales, some of which may be later than 0.9 of the span, so the list need not
        // be in date order.
        if (daysAgo == 23 || daysAgo == 11) {
            stripe.emplace_back(dayStart.adding(0.9 * span), "USD", -2900, false,
                                "demo_refund_" + SalesTotals::decimal(daysAgo), SalesEntry::Kind::refund,
                                -2900);
        }
    }
    return lists;
}

std::map<VisitorPeriod, std::int64_t> visitors(Date now, const Calendar& calendar) {
    const DateComponents c = calendar.components(now);
    // Share of a 22-hour day: 11:00 gives 0.5 and 190 visitors, and from 22:00 on the count stays
    // at 380.
    const double x = (c.hour + c.minute / 60.0) / 22.0;
    std::int64_t today = x >= 1 ? 380 : static_cast<std::int64_t>(380 * x);
    // Up to 01:45 the count is held at 30, about where the rising line has got to by then, so the
    // day does not start from 0.
    if (x < 0.08) today = 30;
    const std::int64_t d = c.day;
    return {
        {VisitorPeriod::today, today},
        {VisitorPeriod::yesterday, 352},
        {VisitorPeriod::last7, today + 2030},
        {VisitorPeriod::previous7, 2205},
        {VisitorPeriod::month, (d - 1) * 343 + today},
        {VisitorPeriod::lastMonthSoFar, (d - 1) * 306 + 300},
    };
}

std::map<VisitorPeriod, SearchStats> search(Date now, const Calendar& calendar) {
    // The month figures grow with the day: on the 10th the first two are 1720 and 58400.
    const std::int64_t d = calendar.components(now).day;
    return {
        {VisitorPeriod::last7, {1240, 41200, 12.4}},
        {VisitorPeriod::previous7, {1105, 38900, 13.1}},
        {VisitorPeriod::month, {172 * d, 5840 * d, 12.7}},
        {VisitorPeriod::lastMonthSoFar, {151 * d, 5310 * d, 13.6}},
    };
}

std::vector<SubscriptionRecord> subscriptions(Date now, const Calendar&) {
    using Status = SubscriptionRecord::Status;
    using Interval = SubscriptionRecord::Interval;
    constexpr double kDay = 86'400;
    DemoSequence random(1461);
    std::vector<SubscriptionRecord> out;
    out.reserve(128);
    for (int i = 0; i < 128; ++i) {
        const auto r = random.next();
        // Between one hour and 205 days and one hour ago, so no subscription starts in the future.
        const Date created =
            now.adding(-3600.0 - static_cast<double>(r % 200 + static_cast<std::uint64_t>(i % 7)) * kDay);
        const bool yearly = i % 6 == 5;
        Status status = Status::active;
        std::optional<Date> cancelled;
        // Cancelled is tested first: i = 69 meets both conditions and ends up cancelled, not
        // trialing. The extra draw in this branch shifts the draws of the later subscriptions.
        if (i % 11 == 3) {
            status = Status::cancelled;
            const auto r2 = random.next();
            // 20 to 79 days after creation, but no later than an hour ago; as creation is itself
            // at least an hour old, the cancellation never precedes it.
            cancelled = std::min(created.adding(1'728'000.0 + static_cast<double>(r2 % 60) * kDay),
                                 now.adding(-3600));
        } else if (i % 31 == 7) {
            status = Status::trialing;
        }
        out.emplace_back("demo_sub_" + SalesTotals::decimal(i), yearly ? "dodo" : "stripe", status,
                         yearly ? 48'000 : 1'600, "USD", yearly ? Interval::year : Interval::month, 1,
                         yearly ? "Pro yearly" : "Pro monthly", created, cancelled);
    }
    return out;
}

} // namespace DemoData

} // namespace QuorvelKit
