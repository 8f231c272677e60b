/*
 * Turns an internet date-time into a Date. The first 19 characters are read at fixed columns, then
 * a cursor walks the optional fraction and the zone, and the text must end where the cursor stops.
 * The first mismatch ends the parse with none. The result is whole seconds since 1970 with the
 * zone offset taken away, plus the fraction.
 */
#include "QuorvelKit/Base/InternetDate.h"

#include <chrono>
#include <cstdint>

namespace QuorvelKit {

namespace {

// Bounds are checked here, so callers may pass a position near or past the end. On failure `out`
// keeps its old value.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

std::optional<Date> InternetDate::parse(std::string_view s, Fraction fraction, Offset offset) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test stands before the direct indexing, which reaches up to s[16].
    if (!digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
        !digits(s, 8, 2, day) || s[10] != 'T' || !digits(s, 11, 2, hour) || s[13] != ':' ||
        !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second))
        return std::nullopt;
    // Proleptic Gregorian, as the days since 1970 below.
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;

    std::size_t i = 19;
    double frac = 0;
    if (i < s.size() && s[i] == '.') {
        if (fraction == Fraction::forbidden) return std::nullopt;
        ++i;
        const std::size_t start = i;
        std::int64_t units = 0, scale = 1;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Digits past the ninth are consumed but not counted, which keeps both 64-bit values
            // from overflowing. ".125" gives 125 / 1000.
            if (i - start < 9) { // nanoseconds are more than a double holds here
                units = units * 10 + (s[i] - '0');
                scale *= 10;
            }
            ++i;
        }
        if (i == start) return std::nullopt;
        frac = static_cast<double>(units) / static_cast<double>(scale);
    } else if (fraction == Fraction::required) {
        return std::nullopt;
    }

    int offsetSeconds = 0;
    if (i < s.size() && s[i] == 'Z') {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        const int sign = s[i] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(s, i + 1, 2, oh)) return std::nullopt;
        std::size_t at = i + 3;
        if (offset == Offset::withColon) {
            if (at >= s.size() || s[at] != ':') return std::nullopt;
            ++at;
        }
        if (!digits(s, at, 2, om) || oh > 23 || om > 59) return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
        i = at + 2;
    } else {
        return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;

    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    // Local time is ahead of UTC by the offset, so it is subtracted: 14:05 at +01:30 loses 5400
    // seconds and becomes 12:35 UTC.
    const std::int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date::fromUnix(static_cast<double>(secs) + frac);
}

} // namespace QuorvelKit
