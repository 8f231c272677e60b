#pragma once
// Canned sample content so a tool has something to show before the user
// connects anything. Every member is a pure function of the moment and
// calendar it is given; what varies comes from the fixed-seed demo
// sequence, so the same inputs always give the same content.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QuorvelKit/Revenue/Analytics.h"
#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Revenue/SalesEntry.h"
#include "QuorvelKit/Revenue/Subscriptions.h"

namespace QuorvelKit {

namespace DemoData {

// The sum of today's sixteen fixed demo sales.
inline constexpr std::int64_t kRevenueToday = 128'400;

// Demo sales of the whole fetched history, by provider raw value; both
// "stripe" and "dodo" are always present.
std::map<std::string, std::vector<SalesEntry>> sales(Date now, const Calendar& calendar);
// Visitor counts for all six periods.
std::map<VisitorPeriod, std::int64_t> visitors(Date now, const Calendar& calendar);
// Search figures for last7, previous7, month and lastMonthSoFar.
std::map<VisitorPeriod, SearchStats> search(Date now, const Calendar& calendar);
// 128 subscriptions created over the last 205 days (the calendar is not used).
std::vector<SubscriptionRecord> subscriptions(Date now, const Calendar& calendar);

} // namespace DemoData

} // namespace QuorvelKit
