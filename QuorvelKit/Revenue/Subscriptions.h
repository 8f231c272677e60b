#pragma once
// The user's subscriptions at the payment providers and the summary of the
// subscriptions view: MRR now and at the month start, counts, churn, a
// 90-day MRR curve, plans and recent changes. One currency per summary.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QuorvelKit/Base/Calendar.h"

namespace QuorvelKit {

struct SubscriptionRecord {
    enum class Status { active, trialing, pastDue, paused, cancelled, pending };
    enum class Interval { day, week, month, year };
    static std::string_view rawValue(Status status);
    static std::optional<Status> statusFromRaw(std::string_view raw);
    static std::string_view rawValue(Interval interval);
    static std::optional<Interval> intervalFromRaw(std::string_view raw);

    std::string id;
    std::string provider; // "stripe" or "dodo"
    Status status = Status::pending;
    std::int64_t amount = 0; // minor units per billing period
    std::string currency;    // upper case
    Interval interval = Interval::month;
    std::int64_t intervalCount = 1; // at least 1
    std::string plan;
    Date createdAt;
    std::optional<Date> cancelledAt;

    // Stores the currency upper-cased and an interval count below 2 as 1.
    SubscriptionRecord(std::string id, std::string provider, Status status, std::int64_t amount,
                       std::string_view currency, Interval interval, std::int64_t intervalCount,
                       std::string plan, Date createdAt, std::optional<Date> cancelledAt = std::nullopt);

    // The amount normalised to one month, in minor units.
    double monthly() const;
    // Neither trialing nor pending, created by `t`, and not yet ended at `t`
    // (a cancelled record without an end date never pays).
    bool paying(Date t) const;

    friend bool operator==(const SubscriptionRecord&, const SubscriptionRecord&) = default;
};

struct SubscriptionSummary {
    struct Plan {
        std::string name;
        std::string provider;
        std::int64_t mrr = 0;
        int count = 0;
        std::string id() const { return provider + "|" + name; }
        friend bool operator==(const Plan&, const Plan&) = default;
    };

    struct Change {
        enum class Kind { new_, cancelled }; // raw values "new" and "cancelled"
        static std::string_view rawValue(Kind kind) { return kind == Kind::new_ ? "new" : "cancelled"; }

        Kind kind = Kind::new_;
        std::string subscription;
        std::string provider;
        std::string plan;
        std::int64_t mrr = 0; // negative for a cancellation
        Date date;
        std::string id() const { return std::string(rawValue(kind)) + "|" + subscription; }
        friend bool operator==(const Change&, const Change&) = default;
    };

    std::string currency;
    std::int64_t mrr = 0;
    std::int64_t mrrAtMonthStart = 0;
    int active = 0;
    int trialing = 0;
    int newThisMonth = 0;
    int cancelledThisMonth = 0;
    std::optional<double> churn;
    std::vector<std::int64_t> series; // oldest first, today last
    std::vector<Plan> plans;
    std::vector<Change> changes; // newest first

    // Yearly run rate; saturates instead of overflowing.
    std::int64_t arr() const;
    // Percent change of MRR since the month start; none when that was 0 or less.
    std::optional<double> growth() const;

    friend bool operator==(const SubscriptionSummary&, const SubscriptionSummary&) = default;
};

namespace SalesSubscriptions {

inline constexpr int kSeriesDays = 90;

// MRR over the records paying at `t`: their monthly values summed, rounded
// half away from zero (saturating at the 64-bit range).
std::int64_t mrr(const std::vector<SubscriptionRecord>& records, Date t);

// None exactly when `records` is empty.
std::optional<SubscriptionSummary> summary(const std::vector<SubscriptionRecord>& records, Date now,
                                           const Calendar& calendar);

} // namespace SalesSubscriptions

} // namespace QuorvelKit
