#pragma once
// A month laid out as whole weeks for a seven-column grid, and the column
// headings, by the calendar's first weekday. Days are stepped in the
// calendar, so every cell starts at a midnight even across a DST change.
#include "QuorvelKit/Base/Calendar.h"

#include <string>
#include <vector>

namespace QuorvelKit {

struct MonthGrid {
    struct Cell {
        Date date;    // start of the cell's day
        bool inMonth; // false for the neighbouring months' days
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    // 28, 35 or 42 cells, row by row; never padded to six rows.
    static std::vector<Cell> cells(Date inMonth, const Calendar& calendar);
    // Days of the previous month that open the first row.
    static int leadingDays(Date inMonth, const Calendar& calendar);
    // The very short stand-alone weekday names, from the first weekday on.
    static std::vector<std::string> weekdaySymbols(const Calendar& calendar);
};

struct EventTime {
    // "All day", "Now · until 11:00", "In a moment", "In 5 min", or
    // "10:00 – 11:00" (times only, in the locale's 12- or 24-hour form).
    static std::string describe(Date start, Date end, bool allDay, Date now, const Calendar& calendar);
};

} // namespace QuorvelKit
