#pragma once
// The Revenue tool's own arithmetic and texts: its ranges and the closed
// notch's figure choices, the goal in minor units, the windows each range
// covers, the day statistics of the period card, the goal line of the month
// card, the goal ring's centre text, the side column's row count and the
// short "how long ago" text of recent sales and subscription changes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QuorvelKit/Base/Calendar.h"
#include "QuorvelKit/Revenue/Analytics.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "QuorvelKit/Revenue/SalesMonth.h"

namespace QuorvelKit {

enum class SalesRange { today, week, month, subscriptions };

struct SalesRanges {
    static constexpr std::array<SalesRange, 4> kAllCases{SalesRange::today, SalesRange::week,
                                                         SalesRange::month, SalesRange::subscriptions};
    static std::string_view rawValue(SalesRange range);
    static std::optional<SalesRange> fromRaw(std::string_view raw);
    // "Today", "7 days", "Month", "Subscriptions".
    static std::string_view title(SalesRange range);
    // Today, week and month, and subscriptions only when a summary exists.
    static std::vector<SalesRange> offered(bool hasSubscriptions);
    // The stored choice when it is offered, else month.
    static SalesRange effective(std::optional<SalesRange> picked, bool hasSubscriptions);
};

enum class SalesClosedFigure { today, month, goal, mrr };

struct SalesClosedFigures {
    static constexpr std::array<SalesClosedFigure, 4> kAllCases{
        SalesClosedFigure::today, SalesClosedFigure::month, SalesClosedFigure::goal, SalesClosedFigure::mrr};
    static std::string_view rawValue(SalesClosedFigure figure);
    static std::optional<SalesClosedFigure> fromRaw(std::string_view raw);
    // "Today", "This month", "Goal %", "MRR".
    static std::string_view title(SalesClosedFigure figure);
};

namespace SalesToolMath {

// The monthly goal (major units) in the currency's minor units, rounded half
// away from zero; 0 (no goal) for anything below one minor unit, and for a
// value that is not a number or does not fit in 64 bits, so a corrupt
// setting never reaches the arithmetic.
std::int64_t goalMinor(double goal, std::string_view currency);

// Days of a period card: 1 for today, 7 otherwise.
int periodDays(SalesRange range);

// Where the range's window starts: the start of today, of the day six days
// ago, or of the month (products, visitors and sales counts).
Date rangeStart(SalesRange range, Date now, const Calendar& calendar);
// The sales window compared with it: yesterday, the seven days before, or
// last month's first days as many as today's day of the month.
std::pair<Date, Date> previousSalesWindow(SalesRange range, Date now, const Calendar& calendar);
// The visitor periods of a range (current, previous) and its search periods.
std::pair<VisitorPeriod, VisitorPeriod> visitorPeriods(SalesRange range);
std::pair<VisitorPeriod, VisitorPeriod> searchPeriods(SalesRange range);

// The period card's statistics of the seven day buckets in one currency:
// the average day in whole minor units and the best day (the first of equal
// ones), none unless it took at least one minor unit.
struct DayStats {
    std::int64_t average = 0;
    std::optional<std::size_t> best;
    std::int64_t bestValue = 0;
};
DayStats dayStats(const std::vector<SalesDay>& buckets, std::string_view currency);

// "Goal reached", "Below goal pace" or "Goal by ~Mar 21" (en_US month and day).
std::string goalText(const SalesMonthSummary& summary, std::int64_t goal, Date now, const Calendar& calendar);

// The goal ring's centre: a rounded percentage below ten times the goal
// ("46%", "-20%"), "×12" from there on; and the whole percentage spoken.
std::string ringValueText(double progress);
std::int64_t ringPercent(double progress);

// The number of rows of the side column's lists for its height and the
// height the card above them takes; between 1 and 3.
int listRows(double height, double reserve);
// That reserve: 98 in sample mode, else 0 without a visitors card, 116 with
// both visitors and search rows and 98 with one of them.
double listReserve(bool sample, bool visitorsReady, bool hasProperty, bool hasSite);

// How long ago: "now", "5m ago", "3h ago", "Yesterday" or "Nov 3".
std::string relativeTime(Date date, Date now, const Calendar& calendar);

// "3 paid" and, with a known net, " · net $12.00".
std::string paidLine(std::int64_t paid, std::optional<std::int64_t> net, std::string_view currency);

// A percentage change (" ↑12%" style) and the conversion change ("↓ 0.6 pt").
std::string changeText(double percent);
std::string pointsText(double points);

} // namespace SalesToolMath

} // namespace QuorvelKit
