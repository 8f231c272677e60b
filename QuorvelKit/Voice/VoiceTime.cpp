// Spoken lengths of time ("an hour and a half", "2 hours 15 minutes") and
// spoken due times ("tomorrow at 5", "on monday", "in 10 minutes"), read
// from text that is already normalised.
#include "QuorvelKit/Voice/VoiceParser.h"
#include "QuorvelKit/Voice/VoiceRegex.h"
#include "QuorvelKit/Base/AsciiText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace QuorvelKit {

namespace {

constexpr std::array<std::pair<std::string_view, std::int64_t>, 5> kFixedDurations{{
    {"\\b(?:an|one|1) hour and a half\\b|\\b(?:one|1) and a half hours?\\b|\\b1\\.5 hours?\\b", 5400},
    {"\\bhalf an hour\\b|\\bhalf hour\\b|\\bhalf-hour\\b", 1800},
    {"\\b(?:a )?quarter (?:of an )?hour\\b", 900},
    {"\\b(?:an|a) hour\\b", 3600},
    {"\\b(?:a|one) minute\\b", 60},
}};

constexpr std::string_view kHours =
    "\\b(\\d+(?:\\.\\d+)?)\\s*(?:hours?|hrs?|h)\\b(?:\\s*(?:and\\s*)?(\\d+)\\s*(?:minutes?|mins?|m)\\b)?";
constexpr std::string_view kMinutes = "\\b(\\d+(?:\\.\\d+)?)\\s*-?\\s*(?:minutes?|mins?)\\b(?:\\s*(?:and\\s*)"
                                      "?(\\d+)\\s*(?:seconds?|secs?)\\b)?";
constexpr std::string_view kSeconds = "\\b(\\d+)\\s*-?\\s*(?:seconds?|secs?)\\b";

constexpr std::string_view kDayPattern = "\\b(?:(tonight)|(today)|(tomorrow)(?:\\s+(morning|afternoon|"
                                         "evening|night))?|this\\s+(morning|afternoon|evening)"
                                         "|(?:on\\s+|next\\s+|this\\s+)?(sunday|monday|tuesday|wednesday|"
                                         "thursday|friday|saturday)|(next week))\\b";

constexpr std::string_view kTimePattern =
    "\\b(?:at\\s+)?(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm)\\b|\\bat\\s+(\\d{1,2})(?::(\\d{2}))?\\b"
    "|\\b(?:at\\s+)?(noon|midday|midnight)\\b";

constexpr std::array<std::string_view, 7> kWeekdays{"sunday",   "monday", "tuesday", "wednesday",
                                                    "thursday", "friday", "saturday"};

// About ±275,000 years around 1970, the range the calendar computes in.
constexpr double kFarthestSeconds = 8.64e12;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

bool has(const VoiceRegex::Groups& groups, std::size_t index) {
    return index < groups.size() && groups[index] && !groups[index]->empty();
}

// A run of ASCII digits; past the 64-bit range it saturates. Anything
// else (another script's digits, an empty text) does not read.
std::optional<std::int64_t> readInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        if (value > (kMax - (c - '0')) / 10)
            value = kMax;
        else
            value = value * 10 + (c - '0');
    }
    return value;
}

// A decimal number in the C locale's form whatever the process locale;
// too large to represent reads as infinity.
std::optional<double> readDecimal(std::string_view text) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ptr != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Either too large (infinite) or too small (zero); the digits tell.
        return text.find_first_not_of("0.") == std::string_view::npos
                   ? 0.0
                   : std::numeric_limits<double>::infinity();
    }
    if (ec != std::errc()) return std::nullopt;
    return value;
}

// Cut towards zero; past the 64-bit range, infinities included, it saturates.
std::int64_t truncatedSaturating(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return kMax;
    if (value <= -9223372036854775808.0) return kMin;
    return static_cast<std::int64_t>(std::trunc(value));
}

std::int64_t timesSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_mul_overflow(a, b, &out)) return (a < 0) != (b < 0) ? kMin : kMax;
    return out;
}

std::int64_t plusSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return b < 0 ? kMin : kMax;
    return out;
}

int partHour(std::string_view part) {
    if (part == "morning") return 9;
    if (part == "afternoon") return 15;
    if (part == "evening") return 18;
    return 21; // night
}

bool isAfternoonWord(std::string_view part) {
    return part == "afternoon" || part == "evening" || part == "night";
}

// A wall-clock time on the day of `day`, built from fields through the
// calendar so that a day on which the clocks change still gets the hour
// that was said (adding minutes to the start of the day would be an hour
// off after a change).
Date atWallClock(const Calendar& calendar, Date day, int hour, int minute) {
    DateComponents fields = calendar.components(day);
    fields.hour = hour;
    fields.minute = minute;
    fields.second = 0;
    if (auto date = calendar.date(fields)) return *date;
    return calendar.startOfDay(day).adding(double(hour) * 3600 + double(minute) * 60);
}

std::string erased(std::string text, std::size_t begin, std::size_t end) {
    if (begin < end && end <= text.size()) text.erase(begin, end - begin);
    return text;
}

} // namespace

std::optional<VoiceDuration> VoiceParser::parseDuration(std::string_view raw) {
    const std::string text = VoiceRegex::sanitized(raw);
    std::optional<VoiceDuration> best;
    auto offer = [&best](std::int64_t seconds, const VoiceRegex::Match& match) {
        if (!best || match.begin < best->begin) best = VoiceDuration{seconds, match.begin, match.end};
    };

    for (const auto& [pattern, seconds] : kFixedDurations)
        if (const auto match = VoiceRegex::firstMatchWithRange(pattern, text)) offer(seconds, *match);

    if (const auto m = VoiceRegex::firstMatchWithRange(kHours, text)) {
        const double hours = has(m->groups, 1) ? readDecimal(*m->groups[1]).value_or(0) : 0;
        const std::int64_t minutes = has(m->groups, 2) ? readInteger(*m->groups[2]).value_or(0) : 0;
        offer(plusSaturating(truncatedSaturating(hours * 3600), timesSaturating(minutes, 60)), *m);
    }
    if (const auto m = VoiceRegex::firstMatchWithRange(kMinutes, text)) {
        const double minutes = has(m->groups, 1) ? readDecimal(*m->groups[1]).value_or(0) : 0;
        const std::int64_t seconds = has(m->groups, 2) ? readInteger(*m->groups[2]).value_or(0) : 0;
        offer(plusSaturating(truncatedSaturating(minutes * 60), seconds), *m);
    }
    if (const auto m = VoiceRegex::firstMatchWithRange(kSeconds, text)) {
        if (has(m->groups, 1))
            if (const auto seconds = readInteger(*m->groups[1])) offer(*seconds, *m);
    }
    return best;
}

VoiceWhenResult VoiceParser::parseWhen(std::string_view raw, Date given, const Calendar& calendar) {
    std::string text = VoiceRegex::sanitized(raw);
    // A moment that is not a finite date saturates to the calendar's range
    // (NaN reads as 1970), so a due time is always a finite date.
    const Date now{std::isnan(given.unixSeconds)
                       ? 0.0
                       : std::clamp(given.unixSeconds, -kFarthestSeconds, kFarthestSeconds)};

    // "in 10 minutes": a delay from now, wherever it stands.
    if (const auto duration = parseDuration(text)) {
        const std::string before = text.substr(0, duration->begin);
        if (const auto in = VoiceRegex::firstMatchWithRange("\\bin\\s+$", before)) {
            const std::string rest = VoiceRegex::tidy(erased(text, in->begin, duration->end));
            return {VoiceWhen{now.adding(double(duration->seconds)), true}, rest};
        }
    }

    int offset = 0;
    bool foundDay = false;
    bool futureDay = false;
    std::optional<std::string> part;
    const int weekdayNow = calendar.weekday(now);

    if (const auto day = VoiceRegex::firstMatchWithRange(kDayPattern, text)) {
        foundDay = true;
        const auto& g = day->groups;
        if (has(g, 1)) {
            part = "night";
        } else if (has(g, 2)) {
            // today: offset 0, no part of the day
        } else if (has(g, 3)) {
            offset = 1;
            futureDay = true;
            if (has(g, 4)) part = asciiLower(*g[4]);
        } else if (has(g, 5)) {
            part = asciiLower(*g[5]);
        } else if (has(g, 6)) {
            const std::string name = asciiLower(*g[6]);
            int index = 0;
            for (std::size_t i = 0; i < kWeekdays.size(); ++i)
                if (kWeekdays[i] == name) index = static_cast<int>(i);
            offset = ((index - (weekdayNow - 1)) + 7) % 7;
            if (offset == 0) offset = 7;
            futureDay = true;
        } else if (has(g, 7)) {
            offset = (9 - weekdayNow) % 7;
            if (offset == 0) offset = 7;
            futureDay = true;
        }
        text = erased(text, day->begin, day->end);
    }

    std::optional<std::pair<int, int>> time; // hour, minute
    if (const auto t = VoiceRegex::firstMatchWithRange(kTimePattern, text)) {
        const auto& g = t->groups;
        const auto suffixHour = has(g, 1) ? readInteger(*g[1]) : std::nullopt;
        // A plain -1 rather than an optional: GCC 12 at -O2 cannot see that
        // the optional's value is only read when it is set.
        const std::int64_t bareHour = has(g, 4) ? readInteger(*g[4]).value_or(-1) : -1;
        if (suffixHour && has(g, 3)) {
            const int h = static_cast<int>(*suffixHour);
            const int minute = has(g, 2) ? static_cast<int>(readInteger(*g[2]).value_or(0)) : 0;
            time = std::pair{(asciiLower(*g[3]) == "pm" ? 12 : 0) + h % 12, minute};
        } else if (bareHour >= 0) {
            const int h = static_cast<int>(bareHour);
            const int minute = has(g, 5) ? static_cast<int>(readInteger(*g[5]).value_or(0)) : 0;
            int hour = h;
            if (h >= 1 && h <= 12) {
                if (part) {
                    if (isAfternoonWord(*part))
                        hour = h == 12 ? 12 : h + 12;
                    else
                        hour = h == 12 ? 0 : h;
                } else if (futureDay) {
                    hour = h <= 6 ? h + 12 : h;
                } else {
                    // The next of the two readings of today still ahead;
                    // the morning one when both have passed.
                    const int morning = h == 12 ? 0 : h;
                    const int afternoon = h == 12 ? 12 : h + 12;
                    if (atWallClock(calendar, now, morning, minute) > now)
                        hour = morning;
                    else if (atWallClock(calendar, now, afternoon, minute) > now)
                        hour = afternoon;
                    else
                        hour = morning;
                }
            }
            time = std::pair{hour, minute};
        } else if (has(g, 6)) {
            time = std::pair{asciiLower(*g[6]) == "midnight" ? 0 : 12, 0};
        }
        text = erased(text, t->begin, t->end);
    }

    if (!foundDay && !time) return {std::nullopt, std::string(raw)};
    if (foundDay && offset == 0 && !part && !time) return {std::nullopt, VoiceRegex::tidy(text)};

    const int hour = time ? time->first : part ? partHour(*part) : 9;
    const int minute = time ? time->second : 0;
    const Date day = calendar.addingDays(calendar.startOfDay(now), offset);
    Date date = atWallClock(calendar, day, hour, minute);
    if (!foundDay && date <= now) date = calendar.addingDays(date, 1);
    return {VoiceWhen{date, time.has_value() || part.has_value()}, VoiceRegex::tidy(text)};
}

} // namespace QuorvelKit
