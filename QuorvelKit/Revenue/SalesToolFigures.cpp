/*
 * Turns a sales range or closed figure into stored words, titles, time windows and short display
 * texts. The functions keep no state here: the moment, calendar and currency arrive as arguments.
 * A stored word becomes a range through fromRaw, effective replaces a range that is not on offer,
 * and the result selects matching windows from rangeStart, previousSalesWindow, visitorPeriods and
 * searchPeriods. The subscriptions range has no window of its own and takes the month's in all
 * four. Goal and ring figures arrive as doubles and are range-checked before they are cast to
 * integers.
 */
#include "QuorvelKit/Revenue/SalesToolFigures.h"
#include "QuorvelKit/Base/Figures.h"

#include "QuorvelKit/Revenue/SalesTotals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace QuorvelKit {

std::string_view SalesRanges::rawValue(SalesRange range) {
    switch (range) {
    case SalesRange::today:
        return "today";
    case SalesRange::week:
        return "week";
    case SalesRange::month:
        return "month";
    case SalesRange::subscriptions:
        return "subscriptions";
    }
    // Reached only by a value outside the enumerators; the word agrees with the month that
    // effective falls back to.
    return "month";
}

// Searches kAllCases through rawValue, so each word is spelled in one place and the two directions
// cannot drift apart. The match is exact and case-sensitive. A new range must also be added to
// kAllCases, or its stored word would read back as none.
std::optional<SalesRange> SalesRanges::fromRaw(std::string_view raw) {
    for (SalesRange range : kAllCases)
        if (rawValue(range) == raw) return range;
    return std::nullopt;
}

std::string_view SalesRanges::title(SalesRange range) {
    switch (range) {
    case SalesRange::today:
        return "Today";
    case SalesRange::week:
        return "7 days";
    case SalesRange::month:
        return "Month";
    case SalesRange::subscriptions:
        return "Subscriptions";
    }
    return "Month";
}

std::vector<SalesRange> SalesRanges::offered(bool hasSubscriptions) {
    std::vector<SalesRange> out{SalesRange::today, SalesRange::week, SalesRange::month};
    if (hasSubscriptions) out.push_back(SalesRange::subscriptions);
    return out;
}

// A pick of subscriptions gives month while no summary exists. The pick itself is left untouched,
// so the same stored choice takes effect again once hasSubscriptions is true.
SalesRange SalesRanges::effective(std::optional<SalesRange> picked, bool hasSubscriptions) {
    if (!picked) return SalesRange::month;
    const auto ranges = offered(hasSubscriptions);
    return std::find(ranges.begin(), ranges.end(), *picked) != ranges.end() ? *picked : SalesRange::month;
}

std::string_view SalesClosedFigures::rawValue(SalesClosedFigure figure) {
    switch (figure) {
    case SalesClosedFigure::today:
        return "today";
    case SalesClosedFigure::month:
        return "month";
    case SalesClosedFigure::goal:
        return "goal";
    case SalesClosedFigure::mrr:
        return "mrr";
    }
    return "today";
}

// Same scheme as SalesRanges::fromRaw: an unknown word gives none, and the caller chooses the
// default.
std::optional<SalesClosedFigure> SalesClosedFigures::fromRaw(std::string_view raw) {
    for (SalesClosedFigure figure : kAllCases)
        if (rawValue(figure) == raw) return figure;
    return std::nullopt;
}

std::string_view SalesClosedFigures::title(SalesClosedFigure figure) {
    switch (figure) {
    case SalesClosedFigure::today:
        return "Today";
    case SalesClosedFigure::month:
        return "This month";
    case SalesClosedFigure::goal:
        return "Goal %";
    case SalesClosedFigure::mrr:
        return "MRR";
    }
    return "Today";
}

namespace SalesToolMath {

namespace {

// Just inside the 64-bit range, so the cast below is always defined.
constexpr double kLargestExact = 9.2e18;

// Keeps the time zone and first weekday and changes only the locale, so a formatted date still
// falls on the same calendar day as in the caller's calendar.
Calendar english(const Calendar& calendar) {
    return Calendar(calendar.timeZoneId(), calendar.firstWeekday(), "en_US");
}

} // namespace

std::int64_t goalMinor(double goal, std::string_view currency) {
    if (!std::isfinite(goal)) return 0;
    // 12.5 becomes 1250 in USD, and 1500.4 becomes 1500 in JPY, which has no minor digits. A
    // finite goal can still overflow to infinity in this product, hence the second finite check
    // below.
    const double scaled = std::round(goal * std::pow(10.0, SalesTotals::minorDigits(currency)));
    if (!std::isfinite(scaled) || scaled < 1 || scaled > kLargestExact) return 0;
    return static_cast<std::int64_t>(scaled);
}

int periodDays(SalesRange range) {
    return range == SalesRange::today ? 1 : 7;
}

Date rangeStart(SalesRange range, Date now, const Calendar& calendar) {
    switch (range) {
    case SalesRange::today:
        return SalesDaily::start(1, now, calendar);
    case SalesRange::week:
        return SalesDaily::start(7, now, calendar);
    case SalesRange::month:
    case SalesRange::subscriptions:
        // Leaves the switch for the shared month result, which also serves a value outside the
        // enumerators.
        break;
    }
    return calendar.startOfMonth(now);
}

std::pair<Date, Date> previousSalesWindow(SalesRange range, Date now, const Calendar& calendar) {
    switch (range) {
    case SalesRange::today:
        // The second date is where the current window starts, so the two windows touch without
        // overlapping.
        return {SalesDaily::start(2, now, calendar), SalesDaily::start(1, now, calendar)};
    case SalesRange::week:
        return {SalesDaily::start(14, now, calendar), SalesDaily::start(7, now, calendar)};
    case SalesRange::month:
    case SalesRange::subscriptions:
        break;
    }
    const Date monthStart = calendar.startOfMonth(now);
    const Date start = calendar.addingMonths(monthStart, -1);
    // Caps the day count at the length of last month. On 31 March, after a 28-day February, it is
    // 28 and the window ends at 1 March; on 10 March it is 10 and the window ends at 11 February.
    // Without the cap the window would run into the current month.
    const int days = std::min(calendar.components(now).day, calendar.daysInMonth(start));
    return {start, calendar.addingDays(start, days)};
}

std::pair<VisitorPeriod, VisitorPeriod> visitorPeriods(SalesRange range) {
    switch (range) {
    case SalesRange::today:
        return {VisitorPeriod::today, VisitorPeriod::yesterday};
    case SalesRange::week:
        return {VisitorPeriod::last7, VisitorPeriod::previous7};
    case SalesRange::month:
    case SalesRange::subscriptions:
        break;
    }
    return {VisitorPeriod::month, VisitorPeriod::lastMonthSoFar};
}

std::pair<VisitorPeriod, VisitorPeriod> searchPeriods(SalesRange range) {
    // Unlike visitorPeriods, today shares the seven-day pair here, so search figures shown for
    // today cover a week.
    if (range == SalesRange::today || range == SalesRange::week)
        return {VisitorPeriod::last7, VisitorPeriod::previous7};
    return {VisitorPeriod::month, VisitorPeriod::lastMonthSoFar};
}

DayStats dayStats(const std::vector<SalesDay>& buckets, std::string_view currency) {
    DayStats stats;
    if (buckets.empty()) return stats;
    const std::string code(currency);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const auto it = buckets[i].totals.find(code);
        // A day without this currency counts as 0 and still takes part in the average.
        const std::int64_t value = it == buckets[i].totals.end() ? 0 : it->second;
        SalesTotals::add(sum, value);
        // The first bucket sets the starting value, so days that are all negative still yield
        // their true maximum: -5 and -3 give -3. The strict comparison keeps the earlier of two
        // equal days.
        if (i == 0 || value > stats.bestValue) {
            stats.bestValue = value;
            stats.best = i;
        }
    }
    // The cast keeps the division signed; with the unsigned size a negative sum would turn into a
    // huge number. The quotient drops its fraction toward zero, so 10 over 7 days is 1.
    stats.average = sum / static_cast<std::int64_t>(buckets.size());
    if (stats.bestValue < 1) stats.best.reset();
    return stats;
}

std::string goalText(const SalesMonthSummary& summary, std::int64_t goal, Date now,
                     const Calendar& calendar) {
    if (summary.monthToDate >= goal) return "Goal reached";
    const auto day = summary.goalDay(goal);
    // No goal day from the summary means there is no date to show, so the text falls back to the
    // pace.
    if (!day) return "Below goal pace";
    DateComponents c = calendar.components(now);
    // Only the day changes; month and year stay those of now, so the date shown lies in the
    // current month.
    c.day = *day;
    c.hour = c.minute = c.second = 0;
    const Date date = calendar.date(c).value_or(now);
    return "Goal by ~" + english(calendar).format(date, "MMMd");
}

std::int64_t ringPercent(double progress) {
    const double n = std::round(progress * 100);
    // Catches NaN and infinity, which the clamp could not make fit for the cast.
    if (!std::isfinite(n)) return 0;
    return static_cast<std::int64_t>(std::clamp(n, -kLargestExact, kLargestExact));
}

std::string ringValueText(double progress) {
    // Truncates rather than rounds, so 12.7 reads as ×12 and never claims a multiple not yet
    // reached. A progress of 9.5 is still shown as 950%, and a value that is not finite ends up as
    // 0% through ringPercent.
    if (std::isfinite(progress) && progress >= 10)
        return "\u00D7" +
               SalesTotals::decimal(static_cast<std::int64_t>(std::min(std::trunc(progress), kLargestExact)));
    return SalesTotals::decimal(ringPercent(progress)) + "%";
}

int listRows(double height, double reserve) {
    // With a height of 300 and a reserve of 98, half of the remaining 192 is 96, less 46 is 50,
    // and 50 / 19 gives 2 rows. A negative result is raised to 1 by the clamp.
    const double rows = std::floor(((height - reserve - 10) * 0.5 - 46) / 19);
    if (!std::isfinite(rows)) return 1;
    return static_cast<int>(std::clamp(rows, 1.0, 3.0));
}

double listReserve(bool sample, bool visitorsReady, bool hasProperty, bool hasSite) {
    if (sample) return 98;
    if (!visitorsReady) return 0;
    // The lower value also applies when neither the property nor the site is set.
    return hasProperty && hasSite ? 116 : 98;
}

std::string relativeTime(Date date, Date now, const Calendar& calendar) {
    const double elapsed = now.secondsSince(date);
    // A date later than now gives a negative elapsed time and also reads as "now".
    if (elapsed < 60) return "now";
    if (elapsed < 3600) return SalesTotals::decimal(static_cast<std::int64_t>(elapsed / 60)) + "m ago";
    // The minute test comes first, so a sale at 23:50 seen at 00:10 reads "20m ago" and not
    // "Yesterday". From one hour on the calendar day decides: 23:00 seen at 01:00 is "Yesterday"
    // although only two hours have passed.
    if (calendar.isSameDay(date, now))
        return SalesTotals::decimal(static_cast<std::int64_t>(elapsed / 3600)) + "h ago";
    if (calendar.isSameDay(date, calendar.addingDays(now, -1))) return "Yesterday";
    return english(calendar).format(date, "MMMd");
}

std::string paidLine(std::int64_t paid, std::optional<std::int64_t> net, std::string_view currency) {
    std::string text = SalesTotals::decimal(paid) + " paid";
    // A net of 0 is still shown; only an absent one drops the second part.
    if (net) text += " \u00B7 net " + SalesTotals::format(*net, currency);
    return text;
}

std::string changeText(double percent) {
    // The arrow carries the sign, so the number is printed as a magnitude. No change counts as up.
    return std::string(percent >= 0 ? " \u2191" : " \u2193") + Figures::fixed(std::fabs(percent), 0) + "%";
}

std::string pointsText(double points) {
    return std::string(points >= 0 ? "\u2191 " : "\u2193 ") + Figures::fixed(std::fabs(points), 1) + " pt";
}

} // namespace SalesToolMath

} // namespace QuorvelKit
