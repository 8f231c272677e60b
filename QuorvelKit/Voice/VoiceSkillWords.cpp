/*
 * Puts figures, dates and symbols into the phrases of a spoken answer. grouped() writes the
 * digits, counted() adds a unit and pair() joins two such figures; the functions for durations,
 * time left and time past choose the units and build on these. Day wording goes by the calendar
 * passed in, not by elapsed seconds alone. No state is kept between calls.
 */
#include "QuorvelKit/Voice/VoiceSkillMath.h"

#include "QuorvelKit/Base/SaturatingMath.h"
#include "QuorvelKit/Calendar/MeetingLink.h"
#include "QuorvelKit/Voice/VoiceRegex.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace QuorvelKit::VoiceSkillMath {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Seconds from outside rounded up to a whole number: non-finite reads as 0,
// and a figure past the 64-bit range saturates.
std::int64_t ceilSeconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    return roundedHalfAway(std::ceil(seconds));
}

// The plural is a bare "s", so the unit must be a regular noun in the singular. Zero takes the
// plural too.
std::string counted(std::int64_t n, std::string_view unit) {
    std::string out = grouped(n) + " " + std::string(unit);
    if (n != 1) out += 's';
    return out;
}

// "2 hours" and, when the second figure is not 0, " 5 minutes".
std::string pair(std::int64_t first, std::string_view firstUnit, std::int64_t second,
                 std::string_view secondUnit) {
    std::string out = counted(first, firstUnit);
    if (second != 0) {
        out.push_back(' ');
        out.append(counted(second, secondUnit));
    }
    return out;
}

// One decimal, a trailing ".0" dropped, independent of the C locale.
std::string oneDecimal(double value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    // A figure too long for the buffer gives "0". tokenWords() passes only figures that print
    // below 1000, which fit.
    if (ec != std::errc()) return "0";
    std::string out(buffer.data(), end);
    if (out.size() >= 2 && out.ends_with(".0")) out.resize(out.size() - 2);
    return out;
}

// Judges the printed figure and not the value: 999.96 is below 1000 but prints as "1000.0", so the
// answer is false.
bool rendersBelowThousand(double value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    if (ec != std::errc()) return false;
    double back = 0;
    std::from_chars(buffer.data(), end, back);
    return back < 1000.0;
}

} // namespace

Tokens tokens(const std::vector<std::int64_t>& days, VoicePeriod period, Date now, const Calendar& calendar) {
    std::array<std::int64_t, 7> week{};
    const std::size_t take = std::min<std::size_t>(7, days.size());
    // Days are aligned to the right, so today is in week[6] even when fewer than seven are given;
    // missing days stay 0. {5, 8} puts 5 in week[5] and 8 in week[6].
    std::copy(days.end() - static_cast<std::ptrdiff_t>(take), days.end(),
              week.end() - static_cast<std::ptrdiff_t>(take));
    // Sums the newest n days. n must not exceed 7, or the unsigned start index would wrap.
    const auto sumLast = [&](std::size_t n) {
        std::int64_t sum = 0;
        for (std::size_t i = 7 - n; i < 7; ++i)
            sum = saturatingAdd(sum, week[i]);
        return sum;
    };
    const Tokens fallback{sumLast(7), "in the last 7 days", false};
    switch (period) {
    case VoicePeriod::today:
        return {week[6], "today", true};
    case VoicePeriod::yesterday:
        return {week[5], "yesterday", true};
    case VoicePeriod::thisWeek: {
        const int n = calendar.daysBetween(calendar.startOfWeek(now), calendar.startOfDay(now));
        // `n` counts the days before today in this week, and today adds one: on the third day n is
        // 2 and three days are summed. A count outside 0 to 6 does not fit the seven slots.
        if (n >= 0 && n <= 6) return {sumLast(static_cast<std::size_t>(n) + 1), "this week", true};
        return fallback;
    }
    // Last week, the months and the 30 days all reach back further than seven days, so the answer
    // is the seven-day sum, marked as not exact.
    default:
        return fallback;
    }
}

std::string grouped(std::int64_t n) {
    const bool negative = n < 0;
    std::uint64_t size = negative ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
    std::string digits = std::to_string(size);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1234567 before the 2
        // and the 5. The test on i keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string tokenWords(std::int64_t n) {
    struct Unit {
        double size;
        std::string_view name;
    };
    static constexpr std::array<Unit, 3> kUnits{{{1e6, "million"}, {1e9, "billion"}, {1e12, "trillion"}}};
    // Smaller counts, negative ones included, are said in full digits.
    if (n < 1'000'000) return grouped(n);
    const double value = static_cast<double>(n);
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        const double scaled = value / kUnits[i].size;
        // 999,960,000 must not read "1000 million": what rounds to a
        // thousand of one unit is said in the next.
        if (i + 1 < kUnits.size() && !rendersBelowThousand(scaled)) continue;
        // No unit follows the trillion, so larger counts stay in it as whole grouped figures:
        // 2.5e15 reads "2,500 trillion".
        if (i + 1 == kUnits.size() && !rendersBelowThousand(scaled))
            return grouped(roundedHalfAway(scaled)) + " " + std::string(kUnits[i].name);
        return oneDecimal(scaled) + " " + std::string(kUnits[i].name);
    }
    return grouped(n);
}

std::string plural(std::int64_t n, std::string_view singular, std::optional<std::string_view> pluralWord) {
    std::string out = grouped(n) + " ";
    if (n == 1) return out + std::string(singular);
    if (pluralWord) return out + std::string(*pluralWord);
    return out + std::string(singular) + "s";
}

std::string durationWords(double seconds) {
    const std::int64_t s = roundedHalfAwayOrZero(seconds);
    // Zero and negative lengths are said as "1 second".
    if (s < 60) return counted(std::max<std::int64_t>(s, 1), "second");
    // Minutes are rounded up, so 61 seconds read "2 minutes" and 3,541 seconds already "1 hour".
    // Adding the remainder separately, rather than 59 before dividing, cannot overflow at the
    // 64-bit bound.
    const std::int64_t m = s / 60 + (s % 60 != 0 ? 1 : 0);
    if (m <= 59) return counted(m, "minute");
    if (m < 1440) {
        const std::int64_t h = m / 60, r = m % 60;
        return pair(h, "hour", r, "minute");
    }
    // From a day on, minutes are dropped: 1,559 minutes are 25 full hours, said as "1 day 1 hour".
    const std::int64_t d = m / 1440, e = (m / 60) % 24;
    return pair(d, "day", e, "hour");
}

std::string remainingWords(double seconds) {
    const std::int64_t s = ceilSeconds(seconds);
    if (s < 60) return counted(std::max<std::int64_t>(s, 1), "second");
    // Below ten minutes the seconds are said as well: 90.2 is rounded up to 91 and reads "1 minute
    // 31 seconds". From 600 on, durationWords() rounds up to minutes.
    if (s < 600) {
        const std::int64_t m = s / 60, r = s % 60;
        return pair(m, "minute", r, "second");
    }
    return durationWords(static_cast<double>(s));
}

std::string agoWords(Date date, Date now, const Calendar& calendar) {
    double d = now.secondsSince(date);
    if (!std::isfinite(d)) d = 0;
    // A date in the future gives a negative difference and also ends here.
    if (d < 60) return "just now";
    // Cuts to a whole number. Casting a double beyond the 64-bit range is undefined, hence the
    // cap.
    const auto whole = [](double v) { return v >= 9.2e18 ? kMax : static_cast<std::int64_t>(v); };
    if (d < 3600) return counted(whole(d / 60), "minute") + " ago";
    // Under six hours the hours win over the calendar day: 23:00 heard at 02:00 is "3 hours ago",
    // not "yesterday".
    if (d < 21600 || calendar.isSameDay(date, now)) return counted(whole(d / 3600), "hour") + " ago";
    if (calendar.isSameDay(date, calendar.addingDays(now, -1))) return "yesterday";
    // Monday 20:00 heard on Wednesday 08:00 is 36 hours back, which cuts to 1 day although it is
    // not yesterday; the lower bound makes it 2.
    return grouped(std::max<std::int64_t>(2, whole(d / 86400))) + " days ago";
}

std::string dayText(Date date, bool hasTime, Date now, const Calendar& calendar) {
    const std::string time = hasTime ? " at " + calendar.format(date, "jmm") : std::string();
    if (calendar.isSameDay(date, now)) return "today" + time;
    if (calendar.isSameDay(date, calendar.addingDays(now, 1))) return "tomorrow" + time;
    if (calendar.isSameDay(date, calendar.addingDays(now, -1))) return "yesterday" + time;
    const int n = calendar.daysBetween(now, date);
    // Seven days ahead has the same weekday name as today, so names stop at six. Days before
    // yesterday give a negative count and get the date form.
    if (n >= 2 && n <= 6) return "on " + calendar.format(date, "EEEE") + time;
    return "on " + calendar.format(date, "dMMM") + time;
}

// Both ends of each range count. Hours from 22 to 4, and values that are no hour, get the neutral
// "Hi".
std::string_view greeting(int hour) {
    if (hour >= 5 && hour <= 11) return "Good morning";
    if (hour >= 12 && hour <= 16) return "Good afternoon";
    if (hour >= 17 && hour <= 21) return "Good evening";
    return "Hi";
}

// Looks for the word anywhere in the symbol regardless of case, so "LightRain_day" counts as wet.
bool isWet(std::string_view symbol) {
    const std::string lower = VoiceRegex::lowercased(symbol);
    for (const std::string_view word : {"rain", "showers", "sleet", "snow", "thunder", "drizzle"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// Takes the first match in list order, so the hours must be in time order for it to be the
// earliest.
std::optional<Date> firstWet(const std::vector<ForecastHour>& hours) {
    for (const ForecastHour& hour : hours)
        if (isWet(hour.symbol)) return hour.time;
    return std::nullopt;
}

std::string companyName(std::string_view symbol) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kNames{{
        {"AAPL", "Apple"},
        {"MSFT", "Microsoft"},
        {"NVDA", "Nvidia"},
        {"TSLA", "Tesla"},
        {"GOOGL", "Alphabet"},
        {"GOOG", "Alphabet"},
        {"AMZN", "Amazon"},
        {"META", "Meta"},
        {"NFLX", "Netflix"},
        {"AMD", "AMD"},
        {"INTC", "Intel"},
        {"BTC-USD", "Bitcoin"},
        {"ETH-USD", "Ethereum"},
        {"SPOT", "Spotify"},
        {"SHOP", "Shopify"},
        {"PLTR", "Palantir"},
    }};
    const std::string upper = VoiceRegex::uppercased(symbol);
    for (const auto& [code, name] : kNames)
        if (upper == code) return std::string(name);
    // A symbol outside the table is said as itself in upper case: "xyz" gives "XYZ".
    return upper;
}

std::string moveWords(double change) {
    if (!std::isfinite(change)) return "flat";
    // A move past the 64-bit range is said at that bound rather than as a
    // three-hundred-digit figure.
    const double p = std::min(std::fabs(change * 100.0), 9.2e18);
    // Anything smaller would print as "0.0%", which is no move to speak of.
    if (p < 0.05) return "flat";
    std::array<char, 64> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), p, std::chars_format::fixed, 1);
    const std::string figure = ec == std::errc() ? std::string(buffer.data(), end) : "0.0";
    return std::string(change > 0 ? "up " : "down ") + figure + "%";
}

std::optional<std::string> meetingLink(const std::vector<std::optional<std::string>>& texts) {
    return MeetingLink::find(texts);
}

} // namespace QuorvelKit::VoiceSkillMath
