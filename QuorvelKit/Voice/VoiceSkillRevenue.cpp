/*
 * Turns a period and a list of sales into a spoken revenue line. revenue() gets the bounds of the
 * period from span() and those of the comparison from previousSpan(), sums both through
 * SalesDaily::window and fills a Revenue. revenueHeadline() then words that record, with money()
 * for the amount, label() for the period and comparison() for the change. No state is kept between
 * calls, and the headline must be given the same period as the sums.
 */
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include "QuorvelKit/Base/SaturatingMath.h"
#include "QuorvelKit/Revenue/SalesDaily.h"
#include "QuorvelKit/Revenue/SalesTotals.h"

#include <unicode/currunit.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <cmath>

namespace QuorvelKit::VoiceSkillMath {

namespace {

constexpr Date kDistantFuture{64092211200.0}; // year 4001

Date shiftWeeks(const Calendar& calendar, Date date, int weeks) {
    return calendar.addingDays(date, 7 * weeks);
}

// Moves a date by whole units of the period, back when `by` is negative. A finished period steps
// like its ongoing twin: last week and this week both move by 7 days. Months go through
// addingMonths because their lengths differ.
Date shift(VoicePeriod period, const Calendar& calendar, Date date, int by) {
    switch (period) {
    case VoicePeriod::today:
    case VoicePeriod::yesterday:
        return calendar.addingDays(date, by);
    case VoicePeriod::thisWeek:
    case VoicePeriod::lastWeek:
        return shiftWeeks(calendar, date, by);
    case VoicePeriod::thisMonth:
    case VoicePeriod::lastMonth:
        return calendar.addingMonths(date, by);
    case VoicePeriod::last30Days:
        return calendar.addingDays(date, 30 * by);
    }
    return date;
}

// A currency with no entry in the totals reads as 0, so a window without sales still gives a sum.
std::int64_t sumOf(const CurrencyTotals& totals, const std::string& currency) {
    const auto it = totals.find(currency);
    return it == totals.end() ? 0 : it->second;
}

} // namespace

// Both sums become doubles before the subtraction, which therefore cannot overflow 64 bits. A
// total of 1120 against 1000 gives 12.0.
std::optional<double> Revenue::delta() const {
    if (!previous || *previous <= 0) return std::nullopt;
    return (static_cast<double>(total) - static_cast<double>(*previous)) / static_cast<double>(*previous) *
           100.0;
}

// Ongoing periods end at `now`, finished ones where the current day, week or month starts. As the
// end is exclusive, a sale at exactly midnight belongs to today and not to yesterday.
Span span(VoicePeriod period, Date now, const Calendar& calendar) {
    const Date today = calendar.startOfDay(now);
    switch (period) {
    case VoicePeriod::today:
        return {today, now};
    case VoicePeriod::yesterday:
        return {calendar.addingDays(today, -1), today};
    case VoicePeriod::thisWeek:
        return {calendar.startOfWeek(now), now};
    case VoicePeriod::lastWeek: {
        const Date week = calendar.startOfWeek(now);
        return {shiftWeeks(calendar, week, -1), week};
    }
    case VoicePeriod::thisMonth:
        return {calendar.startOfMonth(now), now};
    case VoicePeriod::lastMonth: {
        const Date month = calendar.startOfMonth(now);
        return {calendar.addingMonths(month, -1), month};
    }
    case VoicePeriod::last30Days:
        // 29 days back plus today itself make 30 calendar days.
        return {calendar.addingDays(today, -29), now};
    }
    return {today, now};
}

Span previousSpan(VoicePeriod period, Date now, const Calendar& calendar) {
    const Span s = span(period, now, calendar);
    // The comparison is the 30 whole days that end where the current stretch starts: on 31 January
    // that stretch starts on 2 January, so this one runs from 3 December up to 2 January.
    if (period == VoicePeriod::last30Days) return {calendar.addingDays(s.start, -30), s.start};
    // Moving both ends compares an unfinished period with the same part of the one before: today
    // so far against yesterday up to the same point, not against the whole of yesterday.
    return {shift(period, calendar, s.start, -1), shift(period, calendar, s.end, -1)};
}

bool isOngoing(VoicePeriod period) {
    return period == VoicePeriod::today || period == VoicePeriod::thisWeek ||
           period == VoicePeriod::thisMonth || period == VoicePeriod::last30Days;
}

// The text follows an amount directly, so the 30-day label brings its own "in the"; title() leaves
// that out because it stands alone.
std::string_view label(VoicePeriod period) {
    switch (period) {
    case VoicePeriod::today:
        return "today";
    case VoicePeriod::yesterday:
        return "yesterday";
    case VoicePeriod::thisWeek:
        return "this week";
    case VoicePeriod::lastWeek:
        return "last week";
    case VoicePeriod::thisMonth:
        return "this month";
    case VoicePeriod::lastMonth:
        return "last month";
    case VoicePeriod::last30Days:
        return "in the last 30 days";
    }
    return "";
}

std::string_view previousLabel(VoicePeriod period) {
    switch (period) {
    case VoicePeriod::today:
        return "yesterday";
    case VoicePeriod::yesterday:
        return "the day before";
    case VoicePeriod::thisWeek:
        return "last week";
    case VoicePeriod::lastWeek:
        return "the week before";
    case VoicePeriod::thisMonth:
        return "last month";
    case VoicePeriod::lastMonth:
        return "the month before";
    case VoicePeriod::last30Days:
        return "the 30 days before";
    }
    return "";
}

std::string_view title(VoicePeriod period) {
    switch (period) {
    case VoicePeriod::today:
        return "Today";
    case VoicePeriod::yesterday:
        return "Yesterday";
    case VoicePeriod::thisWeek:
        return "This week";
    case VoicePeriod::lastWeek:
        return "Last week";
    case VoicePeriod::thisMonth:
        return "This month";
    case VoicePeriod::lastMonth:
        return "Last month";
    case VoicePeriod::last30Days:
        return "Last 30 days";
    }
    return "";
}

Revenue revenue(const std::vector<SalesEntry>& entries, VoicePeriod period, Date now,
                const Calendar& calendar, int historyDays) {
    Revenue r;
    r.currency = SalesDaily::mainCurrency(entries);
    // A history of 0 days would put its start on tomorrow, so at least one day, today, is kept.
    // With 30 days the history starts 29 days back.
    const int days = std::clamp(historyDays, 1, 100000);
    r.historyStart = calendar.addingDays(calendar.startOfDay(now), -(days - 1));
    const Span s = span(period, now, calendar);
    // Entries older than the loaded history are not counted, even when the list holds some.
    const Date from = std::max(r.historyStart, s.start);
    // An ongoing period has no end, so records stamped after now still count.
    const Date to = isOngoing(period) ? kDistantFuture : s.end;
    const SalesWindow window = SalesDaily::window(entries, from, to);
    r.paid = window.paid;
    const Span before = previousSpan(period, now, calendar);
    // A comparison that is only partly covered would look too small, so it must fit in the history
    // whole. For the last 30 days it starts 59 days back, which takes a history of at least 60
    // days.
    if (before.start >= r.historyStart)
        r.previous = sumOf(SalesDaily::window(entries, before.start, before.end).totals, r.currency);
    r.total = sumOf(window.totals, r.currency);
    for (const auto& [code, sum] : window.totals)
        if (code != r.currency && sum != 0) r.others.emplace(code, sum);
    // Tests the uncut start of the period; `from` is never earlier than the history and could not
    // show the gap.
    r.partial = s.start < r.historyStart;
    return r;
}

std::string money(std::int64_t minor, std::string_view currency) {
    const std::string code = asciiUpper(currency);
    const int digits = SalesTotals::minorDigits(code);
    std::int64_t unit = 1;
    for (int i = 0; i < digits; ++i)
        unit *= 10;
    // Adding 1 before the negation keeps the lowest 64-bit value from overflowing, as it has no
    // positive counterpart.
    const std::uint64_t size =
        minor < 0 ? static_cast<std::uint64_t>(-(minor + 1)) + 1 : static_cast<std::uint64_t>(minor);
    // With two digits `unit` is 100: 1250 is below 10000 and leaves 50, so cents are shown, while
    // 1200 leaves nothing and 123456 is too large.
    const bool showMinor = digits > 0 && size < static_cast<std::uint64_t>(100 * unit) && minor % unit != 0;
    // The amount reaches ICU as decimal text, so it does not pass through a double and lose
    // digits.
    const std::string value = SalesTotals::majorValue(minor, code).text();
    UErrorCode status = U_ZERO_ERROR;
    icu::CurrencyUnit cu(icu::StringPiece(code.data(), static_cast<int32_t>(code.size())), status);
    // One status runs through the ICU calls; a failure in any of them leads to the plain text at
    // the end.
    if (U_SUCCESS(status) && code.size() == 3) {
        // Half-up is set because ICU rounds halves to even by default, which would turn 100.50
        // into $100 instead of $101.
        const auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale("en_US"))
                                   .unit(cu)
                                   .precision(icu::number::Precision::fixedFraction(showMinor ? digits : 0))
                                   .roundingMode(UNUM_ROUND_HALFUP);
        const auto formatted = formatter.formatDecimal(
            icu::StringPiece(value.data(), static_cast<int32_t>(value.size())), status);
        std::string out;
        if (U_SUCCESS(status)) {
            formatted.toString(status).toUTF8String(out);
            if (U_SUCCESS(status) && !out.empty()) return out;
        }
    }
    return SalesTotals::decimal(minor) + " " + std::string(currency);
}

std::optional<std::string> comparison(const Revenue& r, VoicePeriod period) {
    if (!r.previous) return std::nullopt;
    const std::string before(previousLabel(period));
    // A base of 0 allows no percentage, so a rise is told from the zero amount, and with nothing
    // sold now either there is no clause.
    if (*r.previous <= 0) {
        if (r.total <= 0) return std::nullopt;
        return "up from " + money(0, r.currency) + " " + before;
    }
    const double change = (static_cast<double>(r.total) - static_cast<double>(*r.previous)) /
                          static_cast<double>(*r.previous) * 100.0;
    // The rounded figure picks the wording: a change of 0.4% becomes 0 and reads as "same as".
    const std::int64_t n = roundedHalfAway(change);
    if (n == 0) return "same as " + before;
    if (n > 0) return "up " + SalesTotals::decimal(n) + "% from " + before;
    return "down " + SalesTotals::decimal(saturatingNegate(n)) + "% from " + before;
}

std::string revenueHeadline(const Revenue& r, VoicePeriod period) {
    const std::string when(label(period));
    // Paid records count in every currency, so a zero total in the main one does not yet mean that
    // there were no sales.
    if (r.total != 0 || r.paid != 0) {
        std::string out = money(r.total, r.currency) + " " + when;
        if (auto clause = comparison(r, period)) out += ", " + *clause;
        return out + ".";
    }
    // "Yet" fits a day, week or month that can still bring sales, but not a rolling 30-day
    // stretch.
    if (isOngoing(period) && period != VoicePeriod::last30Days) return "No sales yet " + when + ".";
    return "No sales " + when + ".";
}

} // namespace QuorvelKit::VoiceSkillMath
