/*
 * Computes the cells and headings of a month grid and the short time text of an event. cells()
 * asks leadingDays() how far to step back from the first of the month, then walks forward to the
 * end of a full week. weekdaySymbols() starts at the same first weekday, so its headings line up
 * with the columns.
 */
#include "QuorvelKit/Calendar/MonthGrid.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <cmath>

namespace QuorvelKit {

int MonthGrid::leadingDays(Date inMonth, const Calendar& calendar) {
    const Date start = calendar.startOfMonth(inMonth);
    // Adding 7 keeps the remainder from going negative: a month starting on Sunday (1) in weeks
    // starting on Monday (2) gives (1 - 2 + 7) % 7 = 6.
    return (calendar.weekday(start) - calendar.firstWeekday() + 7) % 7;
}

std::vector<MonthGrid::Cell> MonthGrid::cells(Date inMonth, const Calendar& calendar) {
    const Date start = calendar.startOfMonth(inMonth);
    const int leading = leadingDays(start, calendar);
    const int length = calendar.daysInMonth(start);
    if (length <= 0) return {};
    const Date gridStart = calendar.addingDays(start, -leading);
    // Rounds up to whole weeks: 6 leading days and a length of 31 give 43 / 7 * 7 = 42, while 0
    // and 28 give 28.
    const int count = (leading + length + 6) / 7 * 7;
    const auto month = calendar.components(start);
    std::vector<Cell> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const Date day = calendar.startOfDay(calendar.addingDays(gridStart, i));
        const auto c = calendar.components(day);
        out.push_back({day, c.year == month.year && c.month == month.month});
    }
    return out;
}

std::vector<std::string> MonthGrid::weekdaySymbols(const Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale(calendar.localeId().c_str()), status);
    int32_t count = 0;
    const icu::UnicodeString* names = nullptr;
    if (U_SUCCESS(status))
        names =
            symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW);
    std::vector<std::string> out;
    for (int i = 0; i < 7; ++i) {
        const int weekday = (calendar.firstWeekday() - 1 + i) % 7 + 1; // 1 = Sunday
        std::string name;
        // ICU leaves index 0 unused and puts Sunday at 1. If the names can't be loaded, the result
        // is still seven strings, all empty.
        if (names && count > weekday) names[weekday].toUTF8String(name);
        out.push_back(std::move(name));
    }
    return out;
}

std::string EventTime::describe(Date start, Date end, bool allDay, Date now, const Calendar& calendar) {
    if (allDay) return "All day";
    if (start <= now && end > now) {
        std::string out = "Now \u00B7 until ";
        out.append(calendar.format(end, "jmm"));
        return out;
    }
    // Only an event still ahead is "in" anything; a past one reads its times.
    if (start > now) {
        // Part minutes are dropped, so 59 seconds ahead reads "In a moment" and 5 min 59 s reads
        // "In 5 min". From 60 minutes on, the times are shown.
        const double minutes = std::trunc(start.secondsSince(now) / 60);
        if (minutes == 0) return "In a moment";
        if (minutes < 60) {
            std::string out = "In ";
            out.append(std::to_string(int(minutes)));
            out.append(" min");
            return out;
        }
    }
    std::string out = calendar.format(start, "jmm");
    out.append(" \u2013 ");
    out.append(calendar.format(end, "jmm"));
    return out;
}

} // namespace QuorvelKit
